// libFuzzer target: arbitrary bytes as a state blob, then a few blocks of arbitrary audio
// (NaN, infinities and denormals included) with arbitrary parameter changes between them.
// A finding is a crash, a sanitizer report, a non-finite output sample, or a state that
// does not come back as itself (getState → setState → getState must be a fixed point).
//
//   build-asan/state_fuzzer -max_total_time=60 tests/fuzz/corpus

#include "processor/BitCrusherAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Hands out the fuzzer's bytes in pieces; once they run out, zeros.
    struct ByteReader
    {
        const uint8_t* data;
        size_t size;

        uint8_t byte() { return size > 0 ? (--size, *data++) : 0; }

        uint16_t word() { return (uint16_t) (byte() | (byte() << 8)); }

        float anyFloat()
        {
            uint32_t bits = 0;
            for (int i = 0; i < 4; ++i)
                bits |= (uint32_t) byte() << (8 * i);

            float value;
            std::memcpy (&value, &bits, sizeof (value));
            return value;
        }

        juce::MemoryBlock bytes (size_t count)
        {
            count = std::min (count, size);
            juce::MemoryBlock block (data, count);
            data += count;
            size -= count;
            return block;
        }
    };

    void fail (const char* what)
    {
        std::fprintf (stderr, "state_fuzzer: %s\n", what);
        std::abort();
    }

    juce::MemoryBlock stateOf (BitCrusherAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void checkStateIsAFixedPoint (BitCrusherAudioProcessor& processor)
    {
        const auto first = stateOf (processor);
        processor.setStateInformation (first.getData(), (int) first.getSize());

        if (const auto second = stateOf (processor); second != first)
        {
            std::fprintf (stderr, "first:  %s\nsecond: %s\n", juce::AudioProcessor::getXmlFromBinary (first.getData(), (int) first.getSize())->toString().toRawUTF8(),
                          juce::AudioProcessor::getXmlFromBinary (second.getData(), (int) second.getSize())->toString().toRawUTF8());
            fail ("getState -> setState -> getState changed the state");
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter tree needs a message manager. It lives as long as the process and is
    // never shut down: at exit the framework's own statics are already gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ByteReader input { data, size };
    BitCrusherAudioProcessor processor;
    processor.setRandomSeed (1);

    // The state: raw bytes, or (to reach the XML paths quickly) text wrapped in a valid header.
    const auto stateLength = (size_t) input.word() % 2048;
    auto state = input.bytes (stateLength);

    if ((input.byte() & 1) != 0)
    {
        juce::MemoryOutputStream wrapped;
        wrapped.writeInt (0x21324356);
        wrapped.writeInt ((int) state.getSize());
        wrapped.write (state.getData(), state.getSize());
        wrapped.writeByte (0);
        state = wrapped.getMemoryBlock();
    }

    processor.setStateInformation (state.getData(), (int) state.getSize());
    checkStateIsAFixedPoint (processor);

    static constexpr double rates[] { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const auto sampleRate = rates[input.byte() % std::size (rates)];
    const auto preparedBlock = 1 + input.word() % 1024;
    const auto channels = 1 + (input.byte() & 1);
    processor.setPlayConfigDetails (channels, channels, sampleRate, preparedBlock);
    processor.prepareToPlay (sampleRate, preparedBlock);

    const auto& parameters = processor.getParameters();
    juce::MidiBuffer midi;
    const auto numBlocks = 1 + input.byte() % 6;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (auto changes = input.byte() % 4; changes > 0; --changes)
        {
            auto* parameter = parameters[input.byte() % parameters.size()];
            // Mostly values a host sends, sometimes anything at all (NaN and infinities too).
            const auto raw = input.anyFloat();
            parameter->setValueNotifyingHost ((input.byte() & 3) == 0 ? raw : std::abs (std::fmod (raw, 1.0f)));
        }

        // Blocks shorter and longer than prepared; the samples are the fuzzer's own bytes.
        const auto numSamples = 1 + input.word() % (2 * preparedBlock);
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, input.size > 0 ? input.anyFloat() : 0.0f);

        processor.processBlock (buffer, midi);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    fail ("non-finite output sample");

        if (! std::isfinite (processor.inputLevel.load()) || ! std::isfinite (processor.outputLevel.load()))
            fail ("non-finite meter level");
    }

    processor.releaseResources();
    checkStateIsAFixedPoint (processor);
    return 0;
}
