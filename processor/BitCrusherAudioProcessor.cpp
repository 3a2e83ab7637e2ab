#include "processor/BitCrusherAudioProcessor.h"

#include "dsp/InputGuard.h"
#include "editor/EditorScale.h"
#include "editor/PluginEditor.h"
#include "processor/ChoiceTexts.h"
#include "processor/ParameterIDs.h"
#include "state/FactoryPresets.h"
#include "state/PresetFiles.h"
#include "state/StateBlob.h"
#include "state/StateSanitiser.h"

#include <cmath>

namespace
{
    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name,
                                                          float minimum, float maximum, float step,
                                                          float skew, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                            juce::NormalisableRange<float> { minimum, maximum, step, skew },
                                                            defaultValue);
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                            const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex);
    }

    std::unique_ptr<juce::AudioParameterBool> makeSwitch (const char* id, const char* name, int versionHint = 1)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, versionHint }, name, false);
    }

    // The converter's parameters came with version 1.1.0; hosts that track parameters by
    // version (AU) learn they are new.
    constexpr int converterVersion = 2;

    /** A range of whole numbers whose normalised value moves by equal ratios: each step of
        the slider is the same musical interval. Whole, so that a value set (12000, say)
        reads back as itself, not as the nearest value a float proportion can reach. */
    juce::NormalisableRange<float> logarithmicRange (float minimum, float maximum)
    {
        juce::NormalisableRange<float> range { minimum, maximum,
                                               [] (float start, float end, float proportion) { return std::round (start * std::pow (end / start, proportion)); },
                                               [] (float start, float end, float value) { return std::log (value / start) / std::log (end / start); },
                                               [] (float start, float end, float value) { return juce::jlimit (start, end, value); } };
        // Says what the functions above make: whole steps (shown as the step in the
        // parameter list, an integer port in LV2). The functions still do all the mapping.
        range.interval = 1.0f;
        return range;
    }
}

//==============================================================================
BitCrusherAudioProcessor::BitCrusherAudioProcessor()
    : presetFolder (PresetFiles::defaultFolder()),
      parameters (*this, &undoManager, StateBlob::stateType, createParameterLayout())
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

    for (const auto* id : { rateUnit, rateHz, antialias, curve, dither, jitter })
        router.add (id, crush);

    for (auto& smoother : amountSmoothers)
        smoother.setCurrentAndTargetValue (0.0f);
}

BitCrusherAudioProcessor::~BitCrusherAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout BitCrusherAudioProcessor::createParameterLayout()
{
    using namespace ParameterIDs;
    using namespace ChoiceTexts;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat (dryWet, "Dry/Wet", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f),
                // Declared with default 0, below the range: the range clamps it to its minimum 1.
                makeFloat (rate, "Rate", 1.0f, 200.0f, 1.0f, 0.5f, 0.0f),
                makeFloat (bits, "Bit quality", 1.0f, 24.0f, 0.01f, 0.5f, 24.0f),
                makeFloat (gainIn, "Gain In", -40.0f, 24.0f, 0.1f, 1.0f, 0.0f),
                makeFloat (gainOut, "Gain Out", -40.0f, 24.0f, 0.1f, 1.0f, 0.0f),
                makeFloat (quality, "Filter quality", 0.2f, 40.0f, 0.01f, 0.5f, 0.7f),
                makeFloat (frequency, "freq", 50.0f, 20000.0f, 1.0f, 0.3f, 1000.0f),
                makeSwitch (filterActive, "Filter active"),
                makeChoice (filterType, "filter type", filterTypes, 0),
                makeChoice (prePost, "pre / post", filterPositions, 0),
                makeFloat (rate1, "LFO BIT freq.", 0.01f, 20.0f, 0.01f, 0.5f, 1.0f),
                makeFloat (amount1, "Mod. BIT amount", 0.0f, 24.0f, 0.01f, 0.5f, 0.0f),
                makeChoice (waveform1, "Waveform BIT", waveforms, 0),
                makeFloat (rate2, "LFO RATE freq.", 0.01f, 20.0f, 0.01f, 0.5f, 1.0f),
                makeFloat (amount2, "Mod. RATE amount", 0.0f, 200.0f, 0.01f, 0.5f, 0.0f),
                makeChoice (waveform2, "Waveform RATE", waveforms, 0),
                makeFloat (rate3, "LFO FILTER freq.", 0.01f, 20.0f, 0.01f, 0.5f, 1.0f),
                makeFloat (amount3, "Mod. FILTER amount", 0.0f, 20000.0f, 0.01f, 0.5f, 0.0f),
                makeChoice (waveform3, "Waveform FILTER", waveforms, 0),
                makeSwitch (syncBit, "sync bit active"),
                makeSwitch (syncRate, "sync rate active"),
                makeSwitch (syncFilter, "sync filterFreq active"),
                makeChoice (syncBitSpeed, "time signature bit", noteValues, 2),
                makeChoice (syncRateSpeed, "time signature rate", noteValues, 2),
                makeChoice (syncFilterFreqSpeed, "time signature filterFreq", noteValues, 2));

    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { rateUnit, converterVersion }, "Rate unit", rateUnits, 0),
                std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { rateHz, converterVersion }, "Rate Hz",
                                                             logarithmicRange (50.0f, 48000.0f), 12000.0f,
                                                             // Whole hertz: the range has no step, and seven decimals say nothing.
                                                             juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                                                 [] (float value, int) { return juce::String (juce::roundToInt (value)); })),
                makeSwitch (antialias, "Anti-alias", converterVersion),
                std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { curve, converterVersion }, "Curve", curves, 0),
                makeSwitch (dither, "Dither", converterVersion),
                std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { jitter, converterVersion }, "Jitter",
                                                             juce::NormalisableRange<float> { 0.0f, 100.0f, 0.1f }, 0.0f));

    return layout;
}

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

    for (auto& buffer : lfoBuffers)
        buffer.setSize (1, samplesPerBlock, false, false, false);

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
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    return input == output
        && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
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
    const auto numChannels = juce::jmin (buffer.getNumChannels(), Crush::maximumChannels);
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= preparedBlockSize && numChannels == buffer.getNumChannels())
    {
        processPiece (buffer, transport);
        return;
    }

    // A host may hand over more samples than it announced: run them in prepared-size pieces,
    // each a view on the host's memory, with the transport advanced to the piece's start.
    // The meters get the peaks of the whole block.
    float inputPeak = 0.0f, outputPeak = 0.0f;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin (preparedBlockSize, numSamples - start));
        auto pieceTransport = transport;
        pieceTransport.ppqPosition += (double) start / preparedSampleRate * transport.bpm / 60.0;
        processPiece (piece, pieceTransport);
        inputPeak = juce::jmax (inputPeak, inputLevel.load());
        outputPeak = juce::jmax (outputPeak, outputLevel.load());
    }

    inputLevel.store (inputPeak);
    outputLevel.store (outputPeak);
}

void BitCrusherAudioProcessor::fillModulation (int numSamples, const Transport& transport) noexcept
{
    for (size_t k = 0; k < lfos.size(); ++k)
    {
        float amount = 0.0f;

        if (pendingAmounts[k].take (amount))
            amountSmoothers[k].setTargetValue (amount);
    }

    for (size_t k = 0; k < lfos.size(); ++k)
    {
        auto* samples = lfoBuffers[k].getWritePointer (0);

        // An LFO at amount zero contributes exactly zero: it only moves on, unheard.
        if (useFastPaths && ! amountSmoothers[k].isSmoothing() && amountSmoothers[k].getTargetValue() == 0.0f)
        {
            lfos[k].advance (numSamples, transport.bpm, transport.isPlaying, transport.ppqPosition);
            juce::FloatVectorOperations::clear (samples, numSamples);
            continue;
        }

        lfos[k].process (lfoBuffers[k], numSamples, transport.bpm, transport.isPlaying, transport.ppqPosition);

        // Each LFO's −1 … 1 becomes 0 … amount, in the unit of the setting it moves. With a
        // settled amount, in one pass: the same three operations on each sample.
        if (useFastPaths && ! amountSmoothers[k].isSmoothing())
        {
            const auto amount = amountSmoothers[k].getTargetValue();

            for (int i = 0; i < numSamples; ++i)
                samples[i] = (samples[i] + 1.0f) * 0.5f * amount;

            continue;
        }

        juce::FloatVectorOperations::add (samples, 1.0f, numSamples);
        juce::FloatVectorOperations::multiply (samples, 0.5f, numSamples);
        amountSmoothers[k].applyGain (samples, numSamples);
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

void BitCrusherAudioProcessor::processPiece (juce::AudioBuffer<float>& block, const Transport& transport) noexcept
{
    const auto numSamples = block.getNumSamples();

    inputGain.applyInputGain (block, numSamples);
    // Before anything keeps state or copies the input: a NaN from upstream counts as silence
    // on the dry path too, and never reaches a filter or a held sample.
    InputGuard::process (block, numSamples);
    dryWetter.storeDry (block);
    inputLevel.store (block.getMagnitude (0, numSamples));

    fillModulation (numSamples, transport);

    // Read once, so a change arriving mid-block never runs the filter twice or not at all.
    const auto post = filterPost.load();

    if (! post)
        filterStage.process (block, lfoBuffers[2]);

    crush.process (block, lfoBuffers[0], lfoBuffers[1]);

    if (post)
        filterStage.process (block, lfoBuffers[2]);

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
    return new PluginEditor (*this, parameters);
}

void BitCrusherAudioProcessor::editorClosing()
{
    parameterNotifications.stopSending();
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

    if (scale != EditorScale::standard)
        state.setProperty (editorScaleAttribute, EditorScale::toStateText (scale), nullptr);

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
    editorScale.store (EditorScale::limited (scale));
}

void BitCrusherAudioProcessor::restoreState (const void* data, int sizeInBytes, bool withEditorScale)
{
    const auto xml = StateBlob::toXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    // The scale is the view's, not the sound's: it never enters the parameter tree, so no
    // preset saved from it carries one, and a preset loaded never resizes the editor.
    if (withEditorScale)
        if (const auto scale = EditorScale::fromStateText (xml->getStringAttribute (editorScaleAttribute)))
            editorScale.store (*scale);

    xml->removeAttribute (editorScaleAttribute);
    StateSanitiser::sanitiseIncoming (*xml, parameters);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

juce::Result BitCrusherAudioProcessor::loadPresetFile (const juce::File& file)
{
    presetFolder = file.getParentDirectory();
    juce::MemoryBlock blob;

    if (auto result = PresetFiles::read (file, blob); result.failed())
        return result;

    restoreState (blob.getData(), (int) blob.getSize(), false);
    return juce::Result::ok();
}

juce::Result BitCrusherAudioProcessor::savePresetFile (const juce::File& file)
{
    presetFolder = file.getParentDirectory();
    return PresetFiles::write (file, getPresetState());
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
