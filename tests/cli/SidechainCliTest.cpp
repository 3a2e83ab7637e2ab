// The renderer's --sidechain: the follower hears the file, which must share the input's
// sample rate; a shorter one is padded with silence, a longer one cut; mono or stereo.

#include "cli/RenderCliFixture.h"
#include "support/DrumLoop.h"
#include "support/StartPatches.h"

using test::RenderCli;

TEST_F (RenderCli, TheSidechainFileMovesTheCrushAndIsPaddedOrCut)
{
    // The pad as the input, the kicks as the sidechain: the crush follows the kicks.
    const auto loop = test::makeDrumLoop (48000.0, 3.0);
    const auto pad = writeWav ("pad.wav", loop.pad, 48000.0);
    const juce::StringArray follow { "--preroll", "0", "--set", "drywet=1", "--set", "follow_source=1",
                                     "--set", "follow_release=50", "--set", "follow_bits=-16" };

    const auto render = [&] (const juce::StringArray& extra, const juce::String& name)
    {
        auto arguments = follow;
        arguments.addArray (extra);
        arguments.addArray ({ pad.getFullPathName(), file (name).getFullPathName() });
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return read (file (name)).samples;
    };

    const auto withKicks = render ({ "--sidechain", writeWav ("kicks.wav", loop.kicks, 48000.0).getFullPathName() }, "kicks-out.wav");
    const auto contrast = test::crushContrast (withKicks, loop.pad, loop);
    EXPECT_GE (contrast.decibels(), 20.0) << contrast.afterHits << " dB after the hits, " << contrast.inGaps << " dB in the gaps";

    // Without a sidechain the follower hears silence: the pad comes through untouched.
    EXPECT_EQ (test::describeDifference (render ({}, "none.wav"), render ({ "--set", "follow_bits=0" }, "zero.wav")), "none");

    // A mono sidechain is the same sound as the stereo one with both channels alike.
    juce::AudioBuffer<float> mono (1, loop.kicks.getNumSamples());
    mono.copyFrom (0, 0, loop.kicks, 0, 0, mono.getNumSamples());
    EXPECT_EQ (test::describeDifference (render ({ "--sidechain", writeWav ("mono.wav", mono, 48000.0).getFullPathName() }, "mono-out.wav"), withKicks), "none");

    // Shorter: silence after its end (the same as kicks that stop there); longer: cut.
    auto firstSecond = loop.kicks;
    firstSecond.clear (48000, firstSecond.getNumSamples() - 48000);
    juce::AudioBuffer<float> shortKicks (2, 48000), longKicks (2, loop.kicks.getNumSamples() + 48000);
    longKicks.clear();

    for (int c = 0; c < 2; ++c)
    {
        shortKicks.copyFrom (c, 0, loop.kicks, c, 0, 48000);
        longKicks.copyFrom (c, 0, loop.kicks, c, 0, loop.kicks.getNumSamples());
        longKicks.copyFrom (c, loop.kicks.getNumSamples(), loop.kicks, c, 0, 48000);
    }

    const auto padded = render ({ "--sidechain", writeWav ("short.wav", shortKicks, 48000.0).getFullPathName() }, "short-out.wav");
    EXPECT_EQ (test::describeDifference (padded, render ({ "--sidechain", writeWav ("first.wav", firstSecond, 48000.0).getFullPathName() }, "first-out.wav")), "none");
    EXPECT_EQ (padded.getNumSamples(), loop.pad.getNumSamples());

    const auto cut = render ({ "--sidechain", writeWav ("long.wav", longKicks, 48000.0).getFullPathName() }, "long-out.wav");
    EXPECT_EQ (test::describeDifference (cut, withKicks), "none");
}

TEST_F (RenderCli, ASidechainThatCannotServeIsRefusedAndNothingWritten)
{
    const auto input = writeWav ("in.wav", test::makeSine (441.0, 48000.0, 4800), 48000.0);
    juce::AudioBuffer<float> four (4, 4800);
    four.clear();

    struct Case { const char* what; juce::File sidechain; const char* says; };
    const Case cases[] {
        { "another rate", writeWav ("rate.wav", test::makeSine (441.0, 44100.0, 4410), 44100.0), "sample rate of 44100 Hz" },
        { "four channels", writeWav ("four.wav", four, 48000.0), "has 4 channels; only mono and stereo" },
        { "no file", file ("missing.wav"), "no such file" },
    };

    for (const auto& c : cases)
    {
        const auto output = file ("out.wav");
        output.deleteFile();
        const auto result = run ({ "--sidechain", c.sidechain.getFullPathName(), input.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1) << c.what << ": " << result.output;
        EXPECT_TRUE (result.output.contains (c.says)) << c.what << ": " << result.output;
        EXPECT_FALSE (output.exists()) << c.what;
    }
}
