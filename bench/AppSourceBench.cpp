// The application's source, in two halves. The audio thread's: the app's callback with the
// demo loop playing (the player's samples in place of the device's, then processBlock),
// beside the same callback on the device's input. The reader thread's: a file read at the
// device's rate, at 48 kHz (copied), at 44.1 kHz (resampled up) and at 96 kHz (filtered and
// resampled down). "x_realtime" is seconds of audio per second of CPU time.
//
//   build/vozarezoza_bench --benchmark_filter='app|reader' --benchmark_counters_tabular=true

#include "app/AudioFileOpener.h"
#include "app/FrameReader.h"
#include "app/SourcePlayer.h"
#include "processor/BitCrusherAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
    constexpr double deviceRate = 48000.0;
    constexpr int blockSize = 512;

    void rateCounter (benchmark::State& state, double framesPerIteration, double rate)
    {
        state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * framesPerIteration / rate,
                                                           benchmark::Counter::kIsRate);
    }

    /** The app's callback: the device's input or the player's samples, as the framework's
        player copies them into the processor's buffer, then processBlock. */
    void appCallback (benchmark::State& state, bool demoLoopPlaying)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        BitCrusherAudioProcessor processor;
        processor.prepareToPlay (deviceRate, blockSize);
        SourcePlayer player;
        player.prepareToReplace (deviceRate, blockSize, 2, 0);

        juce::AudioBuffer<float> device (2, blockSize), block (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
            for (int c = 0; c < 2; ++c)
                device.setSample (c, i, 0.5f * (float) std::sin (0.0575 * i + c));

        // Stopped callbacks until the loop is queued, as a running device makes them.
        const auto runCallback = [&]
        {
            auto channels = 2;
            const auto* const* input = player.replace (device.getArrayOfReadPointers(), channels, blockSize);

            if (input == nullptr)
                input = device.getArrayOfReadPointers();

            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input[c], blockSize);

            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        };

        const auto waitForFramesAhead = [&]
        {
            for (int tries = 0; tries < 10000 && ! (player.isSettled() && player.getFramesAhead() >= blockSize); ++tries)
            {
                runCallback();
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }
        };

        if (demoLoopPlaying)
        {
            player.useDemoLoop();
            waitForFramesAhead();
            player.play();
        }

        for (auto _ : state)
        {
            // The reader keeps up in real time; the benchmark runs faster, so it waits for it
            // outside the timing.
            if (demoLoopPlaying && player.getFramesAhead() < blockSize)
            {
                state.PauseTiming();
                player.stop();
                waitForFramesAhead();
                player.play();
                state.ResumeTiming();
            }

            runCallback();
        }

        rateCounter (state, blockSize, deviceRate);
    }

    void appOnTheDeviceInput (benchmark::State& state) { appCallback (state, false); }
    void appWithTheDemoLoopPlaying (benchmark::State& state) { appCallback (state, true); }

    /** Reading a stereo file of a rate at the device's rate, 512 frames at a time. */
    void readerAt (benchmark::State& state, double fileRate)
    {
        juce::MemoryBlock wav;
        {
            juce::AudioBuffer<float> noise (2, (int) (fileRate * 10));
            juce::Random random (1);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                    noise.setSample (c, i, random.nextFloat() - 0.5f);

            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (wav, false), fileRate, 2, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
        }

        auto opened = AudioFileOpener::open (std::make_unique<juce::MemoryInputStream> (wav, false), "noise");
        FrameReader::Stream stream;
        stream.channels = 2;
        stream.rate = fileRate;
        stream.length = opened.reader->lengthInSamples;
        stream.reader = std::move (opened.reader);

        FrameReader frames;
        frames.start (stream, nullptr, 0, deviceRate);
        juce::AudioBuffer<float> chunk (FrameReader::numChannels, blockSize);

        for (auto _ : state)
        {
            benchmark::DoNotOptimize (frames.read (chunk, blockSize, true));
            benchmark::DoNotOptimize (chunk.getReadPointer (0));
        }

        rateCounter (state, blockSize, deviceRate);
    }

    void readerAt48kHz (benchmark::State& state) { readerAt (state, 48000.0); }
    void readerFrom44kHz (benchmark::State& state) { readerAt (state, 44100.0); }
    void readerFrom96kHz (benchmark::State& state) { readerAt (state, 96000.0); }
}

BENCHMARK (appOnTheDeviceInput);
BENCHMARK (appWithTheDemoLoopPlaying);
BENCHMARK (readerAt48kHz);
BENCHMARK (readerFrom44kHz);
BENCHMARK (readerFrom96kHz);
