#include "lv2/Lv2Plugin.h"

#include "lv2/Lv2HostOptions.h"
#include "lv2/Lv2PortLayout.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    const LV2_URID_Map* findMap (const LV2_Feature* const* features)
    {
        return static_cast<const LV2_URID_Map*> (Lv2HostOptions::findFeature (features, LV2_URID__map));
    }
}

juce::String Lv2Plugin::stateKey()
{
    return VOZ_LV2_URI ":StateString";
}

Lv2Plugin::Lv2Plugin (double rate, const LV2_Feature* const* features, bool withSidechain)
    : hasSidechain (withSidechain),
      map (findMap (features)),
      transport (map),
      sampleRate (rate)
{
    processor.reset (static_cast<BitCrusherAudioProcessor*> (createPluginFilter()));

    for (auto* parameter : processor->getParameters())
        parameters.push_back (static_cast<juce::RangedAudioParameter*> (parameter));

    const auto* options = static_cast<const LV2_Options_Option*> (Lv2HostOptions::findFeature (features, LV2_OPTIONS__options));
    blockLength = Lv2HostOptions::findBlockLength (options, map).value_or (defaultBlockLength);

    parameterPorts.assign (parameters.size(), nullptr);
    takenFromHost = std::make_unique<std::atomic<float>[]> (parameters.size());
    seenOnPort = std::make_unique<std::atomic<float>[]> (parameters.size());

    // A port that holds its parameter's current value changes nothing; only what a host
    // writes after that does.
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto value = parameters[i]->convertFrom0to1 (parameters[i]->getValue());
        takenFromHost[i].store (value);
        seenOnPort[i].store (value);
    }

    processor->setPlayHead (&transport);
}

Lv2Plugin::~Lv2Plugin()
{
    // The processor's timers (the analyser's) run on the message thread: none may be
    // running, or start, while the processor goes.
    messageThread->pause();
    processor->setPlayHead (nullptr);
    processor = nullptr;
    messageThread->resume();
}

void Lv2Plugin::connectPort (uint32_t port, void* data) noexcept
{
    switch (port)
    {
        case Lv2PortLayout::audioInLeft:   audioIn[0] = static_cast<const float*> (data); return;
        case Lv2PortLayout::audioInRight:  audioIn[1] = static_cast<const float*> (data); return;
        case Lv2PortLayout::audioOutLeft:  audioOut[0] = static_cast<float*> (data); return;
        case Lv2PortLayout::audioOutRight: audioOut[1] = static_cast<float*> (data); return;
        case Lv2PortLayout::enabled:       enabledPort = static_cast<const float*> (data); return;
        case Lv2PortLayout::control:       controlEvents = static_cast<const LV2_Atom_Sequence*> (data); return;
        default: break;
    }

    // Only the plugin with a sidechain has its ports there; in the plain one, parameters
    // added later sit on those indexes.
    if (hasSidechain && (port == Lv2PortLayout::sidechainLeft || port == Lv2PortLayout::sidechainRight))
    {
        sidechainIn[port == Lv2PortLayout::sidechainLeft ? 0 : 1] = static_cast<const float*> (data);
        return;
    }

    if (const auto index = Lv2PortLayout::parameterForPort (port, (int) parameters.size(), hasSidechain); index >= 0)
        parameterPorts[(size_t) index] = static_cast<const float*> (data);
}

void Lv2Plugin::activate()
{
    // No port is read here: a host may activate before it connects them. Their values at
    // the first run are the starting patch (the processor takes the changes that arrive
    // before its first block without a glide).
    // Stereo in and out, and with sidechain ports the sidechain always on: its ports feed it,
    // or silence where the host leaves them unconnected.
    wet.setSize (hasSidechain ? 4 : 2, blockLength);
    dry.setSize (2, blockLength);
    processor->setPlayConfigDetails (2, 2, sampleRate, blockLength);

    if (hasSidechain)
    {
        auto layout = processor->getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        processor->setBusesLayout (layout);
    }

    processor->prepareToPlay (sampleRate, blockLength);
    firstRun = true;
    active = true;
}

void Lv2Plugin::deactivate()
{
    active = false;
    processor->releaseResources();
}

void Lv2Plugin::applyControlPorts() noexcept
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto* port = parameterPorts[i];

        if (port == nullptr)
            continue;

        const auto value = *port;

        // A port that did not move, or holds no number, leaves the parameter as it is.
        if (value == seenOnPort[i].load (std::memory_order_relaxed) || ! std::isfinite (value))
            continue;

        seenOnPort[i].store (value, std::memory_order_relaxed);
        auto& parameter = *parameters[i];
        const auto normalised = parameter.convertTo0to1 (value);
        takenFromHost[i].store (parameter.convertFrom0to1 (normalised));

        // Quietly, as the framework's notification would lock: the signal path takes the
        // value now, the parameter tree and the editor hear of it from the message thread.
        if (normalised != parameter.getValue())
            processor->setParameterFromAudioThread ((int) i, normalised);
    }
}

void Lv2Plugin::run (uint32_t numSamples) noexcept
{
    // A host that runs without activating first breaks the protocol; answer with silence
    // rather than with buffers that were never prepared.
    if (! active)
    {
        for (auto* out : audioOut)
            if (out != nullptr)
                std::fill (out, out + numSamples, 0.0f);

        return;
    }

    applyControlPorts();
    transport.readEvents (controlEvents);

    if (firstRun)
    {
        enabledGain = isEnabled() ? 1.0f : 0.0f;
        firstRun = false;
    }

    for (uint32_t start = 0; start < numSamples; start += (uint32_t) blockLength)
    {
        const auto length = (int) juce::jmin ((uint32_t) blockLength, numSamples - start);
        processPiece ((int) start, length);
        transport.advance (length, sampleRate);
    }
}

bool Lv2Plugin::isEnabled() const noexcept
{
    return enabledPort == nullptr || *enabledPort > 0.5f;
}

void Lv2Plugin::processPiece (int start, int numSamples) noexcept
{
    // The processor works on its own buffer: hosts may process in place, or leave ports
    // unconnected (read as silence, not written).
    for (int c = 0; c < 2; ++c)
    {
        if (audioIn[c] != nullptr)
            dry.copyFrom (c, 0, audioIn[c] + start, numSamples);
        else
            dry.clear (c, 0, numSamples);

        wet.copyFrom (c, 0, dry, c, 0, numSamples);

        if (! hasSidechain)
            continue;

        if (sidechainIn[c] != nullptr)
            wet.copyFrom (2 + c, 0, sidechainIn[c] + start, numSamples);
        else
            wet.clear (2 + c, 0, numSamples);
    }

    juce::AudioBuffer<float> block (wet.getArrayOfWritePointers(), wet.getNumChannels(), numSamples);
    processor->processBlock (block, midi);

    if (hasSidechain)
        processor->reportSidechainConnection (sidechainIn[0] != nullptr || sidechainIn[1] != nullptr);

    // Bypassed, the input passes untouched (non-finite samples become silence, as in the
    // processor); a change of the switch fades over this piece.
    const auto targetGain = isEnabled() ? 1.0f : 0.0f;

    for (int c = 0; c < 2; ++c)
    {
        if (audioOut[c] == nullptr)
            continue;

        auto* out = audioOut[c] + start;
        const auto* processed = wet.getReadPointer (c);
        const auto* untouched = dry.getReadPointer (c);

        if (targetGain == enabledGain)
        {
            if (enabledGain == 1.0f)
            {
                juce::FloatVectorOperations::copy (out, processed, numSamples);
            }
            else
            {
                for (int i = 0; i < numSamples; ++i)
                    out[i] = std::isfinite (untouched[i]) ? untouched[i] : 0.0f;
            }

            continue;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = enabledGain + (targetGain - enabledGain) * (float) (i + 1) / (float) numSamples;
            const auto input = std::isfinite (untouched[i]) ? untouched[i] : 0.0f;
            out[i] = processed[i] * gain + input * (1.0f - gain);
        }
    }

    enabledGain = targetGain;
}

LV2_State_Status Lv2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (map == nullptr || store == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    // The tree learns the ports' latest values from the message thread; a save may come
    // first.
    processor->sendPendingParameterNotifications();
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    const auto text = blob.toBase64Encoding();

    return store (handle, map->map (map->handle, stateKey().toRawUTF8()), text.toRawUTF8(), text.getNumBytesAsUTF8() + 1,
                  map->map (map->handle, LV2_ATOM__String), LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (map == nullptr || retrieve == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* data = retrieve (handle, map->map (map->handle, stateKey().toRawUTF8()), &size, &type, &flags);

    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;

    if (type != map->map (map->handle, LV2_ATOM__String))
        return LV2_STATE_ERR_BAD_TYPE;

    juce::MemoryBlock blob;

    if (! blob.fromBase64Encoding (juce::String::fromUTF8 (static_cast<const char*> (data), (int) strnlen (static_cast<const char*> (data), size))))
        return LV2_STATE_ERR_UNKNOWN;

    // As for a save: the tree must know the ports' latest values first, or it takes a
    // restored value equal to the one it last heard of for no change, and the port's newer
    // value stays.
    processor->sendPendingParameterNotifications();
    processor->setStateInformation (blob.getData(), (int) blob.getSize());

    // The restored values hold until the host writes a port again: what the ports hold now
    // (the host's values from before the restore) must not overwrite them. The editor tells
    // the host where they differ (a session saved without port values) when it opens.
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (parameterPorts[i] != nullptr)
        {
            seenOnPort[i].store (*parameterPorts[i]);
            takenFromHost[i].store (*parameterPorts[i]);
        }
    }

    return LV2_STATE_SUCCESS;
}
