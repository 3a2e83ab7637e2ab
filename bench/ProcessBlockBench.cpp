// processBlock throughput at 48 kHz stereo in 512-sample blocks. The "x_realtime" counter is
// seconds of audio processed per second of CPU time: how many times faster than real time.
//
//   build/vozarezoza_bench --benchmark_counters_tabular=true

#include "processor/BitCrusherAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    using Patch = std::vector<std::pair<const char*, float>>;

    /** The patch's processBlock, stereo; with a sidechain, a stereo one on its bus too. */
    void runPatch (benchmark::State& state, const Patch& patch, bool withSidechain = false)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        BitCrusherAudioProcessor processor;

        for (const auto& [id, value] : patch)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        const auto channels = withSidechain ? 4 : 2;

        if (withSidechain)
        {
            auto layout = processor.getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            processor.setBusesLayout (layout);
        }

        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> input (channels, blockSize), block (channels, blockSize);
        for (int i = 0; i < blockSize; ++i)
            for (int c = 0; c < channels; ++c)
                input.setSample (c, i, 0.5f * (float) std::sin ((c < 2 ? 0.0575 : 0.011) * i + c));

        juce::MidiBuffer midi;

        // Past the start-up glides, so the steady state is measured.
        for (int i = 0; i < 20; ++i)
        {
            block.makeCopyOf (input, true);
            processor.processBlock (block, midi);
        }

        for (auto _ : state)
        {
            block.makeCopyOf (input, true);
            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                           benchmark::Counter::kIsRate);
    }

    void defaultPatch (benchmark::State& state) { runPatch (state, {}); }

    void crushedPatch (benchmark::State& state) { runPatch (state, { { "bits", 8.0f }, { "Rate", 8.0f } }); }

    // Everything moving: band-pass after the crusher, all three LFOs modulating.
    const Patch everythingMoving { { "bits", 8.0f }, { "Rate", 8.0f },
                                   { "filter_active", 1.0f }, { "filter type", 2.0f }, { "pre / post", 1.0f },
                                   { "quality", 4.0f }, { "frequency", 1500.0f },
                                   { "rate1", 0.7f }, { "amount1", 6.0f }, { "waveform1", 1.0f },
                                   { "rate2", 3.0f }, { "amount2", 20.0f }, { "waveform2", 4.0f },
                                   { "rate3", 0.25f }, { "amount3", 4000.0f }, { "waveform3", 0.0f } };

    void fullPatch (benchmark::State& state) { runPatch (state, everythingMoving); }
}

namespace
{
    // The converter's options, each alone on the default patch, then all at once.
    void rateInHz (benchmark::State& state) { runPatch (state, { { "rate_unit", 1.0f }, { "rate_hz", 12000.0f } }); }
    void antialiasAtHold4 (benchmark::State& state) { runPatch (state, { { "antialias", 1.0f }, { "Rate", 4.0f } }); }
    void muLawCurve (benchmark::State& state) { runPatch (state, { { "curve", 1.0f }, { "bits", 8.0f } }); }
    void dither (benchmark::State& state) { runPatch (state, { { "dither", 1.0f }, { "bits", 8.0f } }); }
    void jitter (benchmark::State& state) { runPatch (state, { { "jitter", 50.0f }, { "Rate", 4.0f } }); }

    void everyConverterOption (benchmark::State& state)
    {
        runPatch (state, { { "rate_unit", 1.0f }, { "rate_hz", 12000.0f }, { "antialias", 1.0f }, { "curve", 1.0f },
                           { "dither", 1.0f }, { "jitter", 50.0f }, { "bits", 8.0f } });
    }
}

namespace
{
    // The bit depth's anti-aliasing alone on the default patch, at 8 bits, and with every
    // converter option.
    void antialiasDepth (benchmark::State& state) { runPatch (state, { { "antialias_depth", 1.0f } }); }
    void antialiasDepthAt8Bits (benchmark::State& state) { runPatch (state, { { "antialias_depth", 1.0f }, { "bits", 8.0f } }); }

    void everyConverterOptionAndDepth (benchmark::State& state)
    {
        runPatch (state, { { "rate_unit", 1.0f }, { "rate_hz", 12000.0f }, { "antialias", 1.0f }, { "curve", 1.0f },
                           { "dither", 1.0f }, { "jitter", 50.0f }, { "bits", 8.0f }, { "antialias_depth", 1.0f } });
    }
}

namespace
{
    // The envelope follower: every amount moving at once, listening to a sidechain.
    void everyFollowerOption (benchmark::State& state)
    {
        runPatch (state, { { "follow_source", 1.0f }, { "follow_attack", 2.0f }, { "follow_release", 100.0f },
                           { "follow_bits", -8.0f }, { "follow_rate", 20.0f }, { "follow_cutoff", -2000.0f },
                           { "follow_mix", -0.5f } }, true);
    }
}

namespace
{
    // Width and asymmetry: all three on the default patch (the LFOs rest there, so the stereo
    // phase has nothing to move), and on the full patch, where each channel's LFOs, holds and
    // cutoffs are their own.
    constexpr std::pair<const char*, float> width[] { { "spread", 100.0f }, { "lfo_phase", 90.0f }, { "bias", 0.5f } };

    void widthAndBias (benchmark::State& state) { runPatch (state, { std::begin (width), std::end (width) }); }

    void fullPatchWidthAndBias (benchmark::State& state)
    {
        auto patch = everythingMoving;
        patch.insert (patch.end(), std::begin (width), std::end (width));
        runPatch (state, patch);
    }
}

BENCHMARK (defaultPatch);
BENCHMARK (crushedPatch);
BENCHMARK (fullPatch);
BENCHMARK (rateInHz);
BENCHMARK (antialiasAtHold4);
BENCHMARK (muLawCurve);
BENCHMARK (dither);
BENCHMARK (jitter);
BENCHMARK (everyConverterOption);
BENCHMARK (everyFollowerOption);
BENCHMARK (antialiasDepth);
BENCHMARK (antialiasDepthAt8Bits);
BENCHMARK (everyConverterOptionAndDepth);
BENCHMARK (widthAndBias);
BENCHMARK (fullPatchWidthAndBias);

BENCHMARK_MAIN();
