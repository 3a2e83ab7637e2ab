#include "processor/BitCrusherAudioProcessor.h"

#include "dsp/InputGuard.h"
#include "editor/PluginEditor.h"
#include "parameters/ParameterIDs.h"
#include "parameters/ParameterLayout.h"
#include "state/EditorScaleState.h"
#include "state/FactoryPresets.h"
#include "state/PresetFiles.h"
#include "state/StateBlob.h"
#include "state/StateSanitiser.h"

#include <cmath>

//==============================================================================
BitCrusherAudioProcessor::BitCrusherAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                             // Off until the host (or the wrapper) enables it.
                                             .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
      presetFolder (PresetFiles::defaultFolder()),
      parameters (*this, &undoManager, StateBlob::stateType, ParameterLayout::create())
{
    using namespace ParameterIDs;

    router.add (dryWet, dryWetter);
    router.add (gainIn, inputGain);
    router.add (gainOut, outputGain);
    router.add (rate, crush);
    router.add (bits, crush);
    router.add (quality, filterStage);
    router.add (frequency, filterStage);
    router.add (filterActive, filterStage);
    router.add (filterType, filterStage);
    router.add (prePost, *this);
    router.add (rate1, lfos[0]);
    router.add (amount1, *this);
    router.add (waveform1, lfos[0]);
    router.add (rate2, lfos[1]);
    router.add (amount2, *this);
    router.add (waveform2, lfos[1]);
    router.add (rate3, lfos[2]);
    router.add (amount3, *this);
    router.add (waveform3, lfos[2]);
    router.add (syncBit, lfos[0]);
    router.add (syncBitSpeed, lfos[0]);
    router.add (syncRate, lfos[1]);
    router.add (syncRateSpeed, lfos[1]);
    router.add (syncFilter, lfos[2]);
    router.add (syncFilterFreqSpeed, lfos[2]);
    router.add (spread, crush);
    router.add (bias, crush);
    router.add (lfoPhase, *this);

    for (const auto* id : { rateUnit, rateHz, antialias, curve, dither, jitter, antialiasDepth })
        router.add (id, crush);

    for (const auto* id : { followSource, followAttack, followRelease, followBits, followRate, followCutoff, followMix })
        router.add (id, follower);

    loadedPreset.remember (FactoryPresets::bank()[0].name, getParameters());

    for (auto& smoother : amountSmoothers)
        smoother.setCurrentAndTargetValue (0.0f);

}

BitCrusherAudioProcessor::~BitCrusherAudioProcessor() = default;

//==============================================================================
const juce::String BitCrusherAudioProcessor::getName() const
{
    return "vozareZOZA";
}

void BitCrusherAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    dryWetter.prepare (samplesPerBlock);
    inputGain.prepare (sampleRate);
    outputGain.prepare (sampleRate);
    // Sized for every channel the stages may see, whether or not the host has enabled the
    // buses yet: an unsized channel would silently go unfiltered.
    filterStage.prepare (sampleRate, samplesPerBlock, Crush::maximumChannels);
    crush.prepare (sampleRate, samplesPerBlock);
    follower.prepare (sampleRate, samplesPerBlock);

    for (auto& buffer : lfoBuffers)
        buffer.setSize (2, samplesPerBlock, false, false, false);

    for (auto& lfo : lfos)
        lfo.prepare (sampleRate);

    // Amount changes that arrived before this preparation are taken without a glide.
    for (size_t k = 0; k < amountSmoothers.size(); ++k)
    {
        float amount = 0.0f;

        if (pendingAmounts[k].take (amount))
            amountSmoothers[k].setTargetValue (amount);

        amountSmoothers[k].reset ((int) std::floor (sampleRate * (double) 0.05f));
    }

    preparedSampleRate = sampleRate;
    preparedBlockSize = samplesPerBlock;
    startPending = true;
}

void BitCrusherAudioProcessor::startFromPendingChanges() noexcept
{
    // A host may set its values after preparing and before the first block (a plugin's
    // ports are often connected and written only then). Nothing has played yet, so they are
    // the patch the stream starts with, exactly as values set before the preparation: each
    // stage starts at them instead of gliding there. Nothing here allocates.
    dryWetter.startFromPendingChange();
    inputGain.prepare (preparedSampleRate);
    outputGain.prepare (preparedSampleRate);
    crush.startFromPendingChanges();
    filterStage.startFromPendingChanges();
    follower.startFromPendingChanges();

    for (auto& lfo : lfos)
        lfo.prepare (preparedSampleRate);

    for (size_t k = 0; k < amountSmoothers.size(); ++k)
    {
        float amount = 0.0f;

        if (pendingAmounts[k].take (amount))
            amountSmoothers[k].setCurrentAndTargetValue (amount);
    }
}

void BitCrusherAudioProcessor::releaseResources()
{
    dryWetter.release();
    preparedBlockSize = 0;
}

bool BitCrusherAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The crusher and the dry copy keep state for two channels: mono or stereo, in = out.
    // The sidechain only feeds the follower, which listens to any of its channels.
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    const auto sidechain = layouts.inputBuses.size() > 1 ? layouts.getChannelSet (true, 1) : juce::AudioChannelSet::disabled();

    return input == output
        && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
        && (sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono() || sidechain == juce::AudioChannelSet::stereo());
}

BitCrusherAudioProcessor::Transport BitCrusherAudioProcessor::readTransport() const
{
    Transport transport;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            transport.bpm = position->getBpm().orFallback (transport.bpm);
            transport.ppqPosition = position->getPpqPosition().orFallback (transport.ppqPosition);
            transport.isPlaying = position->getIsPlaying();
        }
    }

    return transport;
}

void BitCrusherAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Without a preparation there is nowhere to keep the dry copy: leave the audio alone.
    if (preparedBlockSize <= 0)
        return;

    if (startPending)
    {
        startFromPendingChanges();
        startPending = false;
    }

    const auto transport = readTransport();
    const auto numSamples = buffer.getNumSamples();

    // The sidechain's channels follow the main input's, when the host enabled its bus and
    // handed them over; the main channels are the ones before them (two at most).
    auto numChannels = juce::jmin (buffer.getNumChannels(), Crush::maximumChannels);
    int sidechainStart = 0, sidechainChannels = 0;

    if (const auto* bus = getBus (true, 1); bus != nullptr && bus->isEnabled())
    {
        sidechainStart = getChannelIndexInProcessBlockBuffer (true, 1, 0);
        sidechainChannels = juce::jmin (bus->getNumberOfChannels(), Crush::maximumChannels);
    }
    else if (wrapperType == wrapperType_Standalone)
    {
        // The application opens four inputs of its device where it has them (its framework
        // leaves only the main bus on): the third and fourth are the sidechain's.
        sidechainStart = getMainBusNumInputChannels();
        sidechainChannels = juce::jmin (buffer.getNumChannels() - sidechainStart, Crush::maximumChannels);
    }

    if (sidechainChannels <= 0 || sidechainStart + sidechainChannels > buffer.getNumChannels())
        sidechainChannels = 0;
    else
        numChannels = juce::jmin (numChannels, sidechainStart);

    if (! wrapperReportsSidechain)
        sidechainConnected.store (sidechainChannels > 0);

    if (numSamples <= preparedBlockSize && numChannels == buffer.getNumChannels())
    {
        processPiece (buffer, nullptr, transport);
        return;
    }

    // A host may hand over more samples than it announced: run them in prepared-size pieces,
    // each a view on the host's memory, with the transport advanced to the piece's start.
    // The meters get the peaks of the whole block.
    float inputPeak = 0.0f, outputPeak = 0.0f;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, length);
        juce::AudioBuffer<float> sidechain (buffer.getArrayOfWritePointers() + sidechainStart, sidechainChannels, start, length);
        auto pieceTransport = transport;
        pieceTransport.ppqPosition += (double) start / preparedSampleRate * transport.bpm / 60.0;
        processPiece (piece, sidechainChannels > 0 ? &sidechain : nullptr, pieceTransport);
        inputPeak = juce::jmax (inputPeak, inputLevel.load());
        outputPeak = juce::jmax (outputPeak, outputLevel.load());
    }

    inputLevel.store (inputPeak);
    outputLevel.store (outputPeak);
}

void BitCrusherAudioProcessor::reportSidechainConnection (bool connected) noexcept
{
    wrapperReportsSidechain = true;
    sidechainConnected.store (connected);
}

void BitCrusherAudioProcessor::fillModulation (int numSamples, int numChannels, const Transport& transport) noexcept
{
    const auto phase = numChannels > 1 ? lfoPhaseCycles.load() : 0.0f;

    for (size_t k = 0; k < lfos.size(); ++k)
    {
        float amount = 0.0f;

        if (pendingAmounts[k].take (amount))
            amountSmoothers[k].setTargetValue (amount);
    }

    for (size_t k = 0; k < lfos.size(); ++k)
    {
        // An LFO at amount zero contributes exactly zero: it only moves on, unheard, and
        // both channels hear the same nothing.
        const auto silent = ! amountSmoothers[k].isSmoothing() && amountSmoothers[k].getTargetValue() == 0.0f;
        const auto resting = useFastPaths && silent;
        stereoModulation[k] = phase > 0.0f && ! silent;
        lfos[k].setStereoPhase (stereoModulation[k] ? phase : 0.0f);

        if (resting)
        {
            lfos[k].advance (numSamples, transport.bpm, transport.isPlaying, transport.ppqPosition);
            juce::FloatVectorOperations::clear (lfoBuffers[k].getWritePointer (0), numSamples);
            continue;
        }

        // A view of the channels in use: the left's alone unless the right runs ahead.
        const auto controlChannels = stereoModulation[k] ? 2 : 1;
        juce::AudioBuffer<float> controls (lfoBuffers[k].getArrayOfWritePointers(), controlChannels, numSamples);

        lfos[k].process (controls, numSamples, transport.bpm, transport.isPlaying, transport.ppqPosition);

        // Each LFO's −1 … 1 becomes 0 … amount, in the unit of the setting it moves. With a
        // settled amount, in one pass: the same three operations on each sample.
        if (useFastPaths && ! amountSmoothers[k].isSmoothing())
        {
            const auto amount = amountSmoothers[k].getTargetValue();

            for (int c = 0; c < controlChannels; ++c)
            {
                auto* samples = controls.getWritePointer (c);

                for (int i = 0; i < numSamples; ++i)
                    samples[i] = (samples[i] + 1.0f) * 0.5f * amount;
            }

            continue;
        }

        auto* samples = controls.getWritePointer (0);
        juce::FloatVectorOperations::add (samples, 1.0f, numSamples);
        juce::FloatVectorOperations::multiply (samples, 0.5f, numSamples);

        if (! stereoModulation[k])
        {
            amountSmoothers[k].applyGain (samples, numSamples);
            continue;
        }

        // Both channels get the same gliding amount.
        auto* right = controls.getWritePointer (1);
        juce::FloatVectorOperations::add (right, 1.0f, numSamples);
        juce::FloatVectorOperations::multiply (right, 0.5f, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto amount = amountSmoothers[k].getNextValue();
            samples[i] *= amount;
            right[i] *= amount;
        }
    }
}

void BitCrusherAudioProcessor::setUseFastPaths (bool shouldUseFastPaths) noexcept
{
    useFastPaths = shouldUseFastPaths;
    crush.setUseFastPaths (shouldUseFastPaths);
    filterStage.setUseFastPaths (shouldUseFastPaths);

    for (auto& lfo : lfos)
        lfo.setUseFastPaths (shouldUseFastPaths);
}

void BitCrusherAudioProcessor::processPiece (juce::AudioBuffer<float>& block, juce::AudioBuffer<float>* sidechain,
                                             const Transport& transport) noexcept
{
    const auto numSamples = block.getNumSamples();

    inputGain.applyInputGain (block, numSamples);
    // Before anything keeps state or copies the input: a NaN from upstream counts as silence
    // on the dry path too, and never reaches a filter or a held sample (nor the follower).
    InputGuard::process (block, numSamples);

    if (sidechain != nullptr)
        InputGuard::process (*sidechain, numSamples);

    dryWetter.storeDry (block);
    inputLevel.store (block.getMagnitude (0, numSamples));

    fillModulation (numSamples, block.getNumChannels(), transport);
    dryWetter.setModulation (follower.process (block, sidechain, numSamples, lfoBuffers, editorShowsFollower.load(), stereoModulation));
    followerLevel.store (follower.getLevel());

    // Read once, so a change arriving mid-block never runs the filter twice or not at all.
    const auto post = filterPost.load();

    if (! post)
        filterStage.process (block, lfoBuffers[2], stereoModulation[2]);

    crush.process (block, lfoBuffers[0], lfoBuffers[1], stereoModulation[0], stereoModulation[1]);

    if (post)
        filterStage.process (block, lfoBuffers[2], stereoModulation[2]);

    dryWetter.mix (block);
    outputGain.applyOutputGain (block, numSamples);
    outputLevel.store (block.getMagnitude (0, numSamples));

    if (block.getNumChannels() > 0)
    {
        const auto* output = block.getReadPointer (0);

        if (useFastPaths)
        {
            analyser.pushSamples (output, numSamples);
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                analyser.pushSample (output[i]);
        }
    }
}

//==============================================================================
double BitCrusherAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool BitCrusherAudioProcessor::acceptsMidi() const { return false; }
bool BitCrusherAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* BitCrusherAudioProcessor::createEditor()
{
    parameterNotifications.startSending();
    editorShowsFollower.store (true);
    return new PluginEditor (*this, parameters);
}

void BitCrusherAudioProcessor::editorClosing()
{
    parameterNotifications.stopSending();
    editorShowsFollower.store (false);
}

bool BitCrusherAudioProcessor::hasEditor() const { return true; }
int BitCrusherAudioProcessor::getNumPrograms() { return (int) FactoryPresets::bank().size(); }
int BitCrusherAudioProcessor::getCurrentProgram() { return currentProgram.load(); }

void BitCrusherAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPrograms()))
        return;

    // The same path as a preset file: the blob goes through the state checks, the controls
    // glide to the new values, and the undo history starts afresh.
    const auto blob = FactoryPresets::stateBlob (index, parameters);
    restoreState (blob.getData(), (int) blob.getSize(), false);
    currentProgram.store (index);
    loadedPreset.remember (FactoryPresets::bank()[(size_t) index].name, getParameters());

    // Every value changed at once. A host that chose the program through its program
    // parameter hears of the others only this way (a VST3 host then reads them all again);
    // without it, it keeps the old ones, and a state restored later reads back otherwise
    // than the host remembers.
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

const juce::String BitCrusherAudioProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, getNumPrograms()) ? juce::String (FactoryPresets::bank()[(size_t) index].name)
                                                              : juce::String();
}

void BitCrusherAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void BitCrusherAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    const auto scale = editorScale.load();

    if (scale != EditorScaleState::standard)
        state.setProperty (editorScaleAttribute, EditorScaleState::toStateText (scale), nullptr);

    // "Default" goes unnamed, as in the states written before presets were named in them.
    if (const auto name = loadedPreset.getName(); name != FactoryPresets::bank()[0].name)
    {
        state.setProperty (presetNameAttribute, name, nullptr);

        if (isLoadedPresetModified())
            state.setProperty (presetEditedAttribute, 1, nullptr);
    }

    destData = StateBlob::fromState (state, parameters);
}

void BitCrusherAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes, true);
}

juce::MemoryBlock BitCrusherAudioProcessor::getPresetState()
{
    return StateBlob::fromState (parameters.copyState(), parameters);
}

void BitCrusherAudioProcessor::setEditorScale (float scale) noexcept
{
    editorScale.store (EditorScaleState::limited (scale));
}

void BitCrusherAudioProcessor::restoreState (const void* data, int sizeInBytes, bool withEditorScale)
{
    const auto xml = StateBlob::toXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    // The scale is the view's, not the sound's: it never enters the parameter tree, so no
    // preset saved from it carries one, and a preset loaded never resizes the editor.
    if (withEditorScale)
        if (const auto scale = EditorScaleState::fromStateText (xml->getStringAttribute (editorScaleAttribute)))
            editorScale.store (*scale);

    const auto hasPresetName = xml->hasAttribute (presetNameAttribute.toString());
    const auto presetName = xml->getStringAttribute (presetNameAttribute).substring (0, 256);
    const auto presetEdited = xml->getBoolAttribute (presetEditedAttribute);

    for (const auto& viewOnly : { editorScaleAttribute, presetNameAttribute, presetEditedAttribute })
        xml->removeAttribute (viewOnly);

    StateSanitiser::sanitiseIncoming (*xml, parameters);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));

    if (! withEditorScale)
        return;

    // Unnamed is "Default": the state of a fresh instance, or one saved before presets were
    // named in states; its values tell whether it was moved since.
    if (hasPresetName)
        rememberRestoredPreset (presetName, presetEdited);
    else
        rememberRestoredPreset (FactoryPresets::bank()[0].name, true);
}

void BitCrusherAudioProcessor::rememberRestoredPreset (const juce::String& name, bool edited)
{
    if (! edited)
    {
        loadedPreset.remember (name, getParameters());
        return;
    }

    // Moved since: the preset's own values tell how far, when it is a factory preset; a
    // file's are not known any more, and the name keeps its mark until another preset loads.
    const auto index = FactoryPresets::indexOf (name);

    if (index < 0 || name != FactoryPresets::bank()[(size_t) index].name)
    {
        loadedPreset.remember (name, std::vector<float>());
        return;
    }

    std::vector<float> values;

    for (auto* parameter : getParameters())
        values.push_back (FactoryPresets::normalisedValueOf (index, *static_cast<juce::RangedAudioParameter*> (parameter)));

    loadedPreset.remember (name, std::move (values));
}

juce::MemoryBlock BitCrusherAudioProcessor::getProgramStateForHost (int index)
{
    index = juce::jlimit (0, getNumPrograms() - 1, index);
    const auto blob = FactoryPresets::stateBlob (index, parameters);
    auto xml = StateBlob::toXml (blob.getData(), (int) blob.getSize());
    jassert (xml != nullptr);

    juce::MemoryBlock named;
    xml->setAttribute (presetNameAttribute, juce::String (FactoryPresets::bank()[(size_t) index].name));
    copyXmlToBinary (*xml, named);
    return named;
}

juce::String BitCrusherAudioProcessor::getLoadedPresetName() const
{
    return loadedPreset.getName();
}

bool BitCrusherAudioProcessor::isLoadedPresetModified() const
{
    return loadedPreset.isModified (getParameters());
}

juce::Result BitCrusherAudioProcessor::loadPresetFile (const juce::File& file)
{
    presetFolder = file.getParentDirectory();
    juce::MemoryBlock blob;

    if (auto result = PresetFiles::read (file, blob); result.failed())
        return result;

    restoreState (blob.getData(), (int) blob.getSize(), false);
    loadedPreset.remember (file.getFileNameWithoutExtension(), getParameters());
    return juce::Result::ok();
}

juce::Result BitCrusherAudioProcessor::savePresetFile (const juce::File& file)
{
    presetFolder = file.getParentDirectory();
    auto result = PresetFiles::write (file, getPresetState());

    if (result.wasOk())
        loadedPreset.remember (file.getFileNameWithoutExtension(), getParameters());

    return result;
}

void BitCrusherAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A value that is not a number (a host's broken automation) is not a setting: keep the last.
    if (! std::isfinite (newValue))
        return;

    if (parameterID == ParameterIDs::prePost)
    {
        filterPost.store (newValue != 0.0f);
        filterStage.requestReset();
    }

    if (parameterID == ParameterIDs::lfoPhase)
        lfoPhaseCycles.store (juce::jlimit (0.0f, 180.0f, newValue) / 360.0f);

    if (parameterID == ParameterIDs::amount1)
        pendingAmounts[0].set (newValue);

    if (parameterID == ParameterIDs::amount2)
        pendingAmounts[1].set (newValue);

    if (parameterID == ParameterIDs::amount3)
        pendingAmounts[2].set (newValue);
}

void BitCrusherAudioProcessor::setParameterFromAudioThread (int parameterIndex, float normalisedValue) noexcept
{
    auto* parameter = getParameters()[parameterIndex];
    parameter->setValue (ParameterValueGuard::validValue (*parameter, normalisedValue));
    router.deliverFromAudioThread (parameterIndex);
}

void BitCrusherAudioProcessor::sendPendingParameterNotifications()
{
    parameterNotifications.sendPending();
}

void BitCrusherAudioProcessor::setRandomSeed (juce::int64 seed)
{
    for (size_t k = 0; k < lfos.size(); ++k)
        lfos[k].setRandomSeed (seed + (juce::int64) k);

    crush.setRandomSeed (seed + (juce::int64) lfos.size());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BitCrusherAudioProcessor();
}
