/*
 * Gives each test a fresh folder, made before its body and deleted after it, so fixed names such
 * as in.wav can be reused from test to test. A test typically writes an input there, passes full
 * paths to the renderer, checks the exit code and text that come back, and decodes the file the
 * renderer wrote. The renderer runs as a separate process, so files, arguments, exit code and
 * printed text are all that passes between it and the test.
 */
#pragma once

// The fixture of the tests that run the built vozarezoza-render as a program: a scratch
// folder, the program run with arguments, and WAV files written and read back.

#include "support/BoundedProcess.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace test
{
    struct Result
    {
        int exitCode;
        juce::String output;
    };

    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
    };

    class RenderCli : public testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vozarezoza-cli", "");
            // A fatal failure in SetUp makes the framework skip the test body, so no test runs
            // without its folder.
            ASSERT_TRUE (folder.createDirectory().wasOk());
        }

        void TearDown() override { folder.deleteRecursively(); }

        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

        Result run (const juce::StringArray& arguments) const
        {
            return runProgram ({ VOZ_RENDER_BINARY }, arguments);
        }

        /** Runs another build of the renderer, given as a command (such as "wine x.exe"). */
        Result runProgram (const juce::StringArray& program, const juce::StringArray& arguments) const
        {
            auto command = program;
            // This stands ahead of the test's arguments because after a "--" among them it would
            // be read as a file name.
            command.add ("--quiet");
            command.addArray (arguments);
            // The limit is in seconds. A program that exceeds it comes back with exit code -1 and
            // an output that says so, so an ordinary exit code check catches a hang.
            const auto result = runBounded (command, 120);
            return { result.exitCode, result.output };
        }

        juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& samples,
                             double sampleRate = 44100.0, int bits = 32) const
        {
            const auto target = file (name);
            // The output stream appends to an existing file, so an earlier file of this name has
            // to go first.
            target.deleteFile();
            juce::WavAudioFormat wav;
            // The writer takes over the stream; its destruction on return completes the header and
            // closes the file before the caller uses it.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (target.createOutputStream().release(), sampleRate,
                                                                                  (unsigned int) samples.getNumChannels(), bits, {}, 0));
            EXPECT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
            return target;
        }

        static Audio read (const juce::File& source)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
            Audio audio;

            // A file that is missing or cannot be decoded leaves no samples and a rate of 0, which
            // a check of length or rate then reports.
            if (reader != nullptr)
            {
                audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
                reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true);
                audio.sampleRate = reader->sampleRate;
                audio.bitsPerSample = (int) reader->bitsPerSample;
            }

            return audio;
        }

        juce::File sineInput (int numChannels = 2, double seconds = 1.0, float amplitude = 0.25f) const
        {
            // At 441 Hz and 44100 Hz one period is exactly 100 samples. Each call replaces the
            // in.wav of the call before.
            return writeWav ("in.wav", test::makeSine (441.0, 44100.0, (int) (44100 * seconds), numChannels, amplitude));
        }

        juce::File folder;
    };
}
