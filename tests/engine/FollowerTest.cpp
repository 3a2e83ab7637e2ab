// The envelope follower: its attack and release as time constants on a tone that starts
// and stops, its scale from -60 dBFS to 0 dBFS, and what it makes of bad input.

#include "dsp/EnvelopeFollower.h"
#include "parameters/ParameterIDs.h"
#include "support/DrumLoop.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

namespace
{
    /** The levels of a mono signal, in blocks of the given lengths in turn (512 each, as a
        host runs it, by default). */
    std::vector<float> follow (EnvelopeFollower& follower, const std::vector<float>& signal, const std::vector<size_t>& blockLengths = { 512 })
    {
        std::vector<float> levels (signal.size());
        size_t next = 0;

        for (size_t start = 0; start < signal.size();)
        {
            const auto length = std::min (blockLengths[next++ % blockLengths.size()], signal.size() - start);
            const float* block[] { signal.data() + start };
            follower.process (block, 1, (int) length, levels.data() + start);
            start += length;
        }

        return levels;
    }

    /** Samples from the start until the levels have covered 63 % of the way from their
        first value to the given end. */
    double samplesTo63Percent (const std::vector<float>& levels, size_t start, size_t end, float from, float to)
    {
        const auto threshold = from + 0.632f * (to - from);

        for (auto i = start; i < end; ++i)
            if ((to > from && levels[i] >= threshold) || (to < from && levels[i] <= threshold))
                return (double) (i - start + 1);

        return std::numeric_limits<double>::infinity();
    }
}

TEST (Follower, AttackAndReleaseAreTimeConstantsAtEveryRate)
{
    // A 1 kHz sine at 0 dBFS from silence, and back to silence: 63 % of the way is covered in
    // the time set, within 10 % (or a sample, where that is more).
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto attackMs : { 1.0f, 10.0f, 100.0f })
            for (const auto releaseMs : { 10.0f, 150.0f, 2000.0f })
            {
                EnvelopeFollower follower;
                follower.parameterChanged (ParameterIDs::followAttack, attackMs);
                follower.parameterChanged (ParameterIDs::followRelease, releaseMs);
                follower.prepare (rate);

                const auto silence = (size_t) (0.05 * rate);
                const auto tone = (size_t) ((8.0 * attackMs + 300.0) * 0.001 * rate);
                const auto after = (size_t) ((8.0 * releaseMs + 100.0) * 0.001 * rate);
                std::vector<float> signal (silence + tone + after, 0.0f);

                for (size_t i = 0; i < tone; ++i)
                    signal[silence + i] = (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / rate);

                const auto levels = follow (follower, signal);
                const auto top = levels[silence + tone - 1];
                const auto attack = samplesTo63Percent (levels, silence, silence + tone, 0.0f, top) / rate * 1000.0;
                const auto release = samplesTo63Percent (levels, silence + tone, levels.size(), top, 0.0f) / rate * 1000.0;
                const auto where = juce::String (rate) + " Hz, attack " + juce::String (attackMs) + " ms, release " + juce::String (releaseMs) + " ms";

                EXPECT_NEAR (top, 1.0f, 1.0e-3f) << where;
                EXPECT_NEAR (attack, attackMs, std::max (0.1 * attackMs, 1000.0 / rate)) << where;
                EXPECT_NEAR (release, releaseMs, std::max (0.1 * releaseMs, 1000.0 / rate)) << where;
            }
}

TEST (Follower, TheLevelsDoNotDependOnTheBlockLengths)
{
    // Hosts split the audio as they like (Ardour at transport starts, lv2file by its -b): the
    // same drum loop gives the same levels, to the bit, in blocks of any length.
    const auto loop = test::makeDrumLoop (44100.0, 2.0).mixed();
    const std::vector<float> signal (loop.getReadPointer (0), loop.getReadPointer (0) + loop.getNumSamples());

    EnvelopeFollower follower;
    follower.parameterChanged (ParameterIDs::followAttack, 2.0f);
    follower.parameterChanged (ParameterIDs::followRelease, 100.0f);
    follower.prepare (44100.0);
    const auto expected = follow (follower, signal);

    for (const auto& lengths : std::vector<std::vector<size_t>> { { 1 }, { 37 }, { 4096 }, { 3, 500, 17, 1024, 16 } })
    {
        follower.reset();
        const auto levels = follow (follower, signal, lengths);
        const auto firstDifference = std::mismatch (levels.begin(), levels.end(), expected.begin()).first - levels.begin();
        EXPECT_EQ (firstDifference, (std::ptrdiff_t) levels.size()) << "blocks of " << lengths.front() << " …";
    }
}

TEST (Follower, AfterSilenceTheLevelsDoNotDependOnWhatCameBefore)
{
    // A host runs the plugin for a while before playing (Ardour before an export): after
    // silence, the drum loop gives the levels it gives a follower just started.
    const auto loop = test::makeDrumLoop (48000.0, 2.0).mixed();
    const std::vector<float> signal (loop.getReadPointer (0), loop.getReadPointer (0) + loop.getNumSamples());

    EnvelopeFollower fresh;
    fresh.prepare (48000.0);
    const auto expected = follow (fresh, signal);

    struct Before { const char* what; std::vector<float> samples; };
    std::vector<float> soundThenSilence (5 * 48000 + 7, 0.0f);
    std::copy (signal.begin(), signal.begin() + 12345, soundThenSilence.begin());

    for (const auto& before : { Before { "1001 samples of silence", std::vector<float> (1001, 0.0f) },
                                Before { "a sound and 5 s of silence", soundThenSilence } })
    {
        EnvelopeFollower used;
        used.prepare (48000.0);
        follow (used, before.samples, { 333 });
        const auto levels = follow (used, signal);
        const auto firstDifference = std::mismatch (levels.begin(), levels.end(), expected.begin()).first - levels.begin();
        EXPECT_EQ (firstDifference, (std::ptrdiff_t) levels.size()) << before.what;
    }
}

TEST (Follower, LevelIsTheSourcesDecibelsFromMinusSixtyToZero)
{
    // A settled sine at each level, on two channels (the louder counts).
    struct Case { float decibels; float level; };
    for (const auto& c : { Case { 0.0f, 1.0f }, Case { -6.0f, 0.9f }, Case { -30.0f, 0.5f }, Case { -59.0f, 1.0f / 60.0f },
                           Case { -70.0f, 0.0f }, Case { 6.0f, 1.0f } })
    {
        EnvelopeFollower follower;
        follower.parameterChanged (ParameterIDs::followAttack, 0.1f);
        follower.prepare (48000.0);
        const auto gain = std::pow (10.0f, c.decibels / 20.0f);
        std::vector<float> loud (48000), quiet (48000);

        for (size_t i = 0; i < loud.size(); ++i)
        {
            loud[i] = gain * (float) std::sin (0.07 * (double) i);
            quiet[i] = 0.5f * loud[i];
        }

        std::vector<float> levels (loud.size());
        const float* channels[] { quiet.data(), loud.data() };

        for (int start = 0; start < 48000; start += 480)
        {
            const float* block[] { channels[0] + start, channels[1] + start };
            follower.process (block, 2, 480, levels.data() + start);
        }

        EXPECT_NEAR (follower.getLevel(), c.level, 2.0e-3f) << c.decibels << " dBFS";
    }
}

TEST (Follower, StaysFiniteWhateverComesIn)
{
    // A NaN counts as silence, an infinity as full scale; the level moves on from either.
    EnvelopeFollower follower;
    follower.prepare (48000.0);
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<float> signal { nan, inf, -inf, nan, 0.5f, -1.0e30f, 0.0f };
    signal.resize (4800, 0.25f);
    const auto levels = follow (follower, signal);

    for (const auto level : levels)
        ASSERT_TRUE (std::isfinite (level) && level >= 0.0f && level <= 1.0f) << level;

    EXPECT_NEAR (levels.back(), 1.0f + std::log10 (0.25f) / 3.0f, 0.05f);

    // NaNs after a loud sample, in the same step: the loud sample still counts.
    EnvelopeFollower fresh;
    fresh.prepare (48000.0);
    std::vector<float> loudThenNaNs (64, 0.0f);
    loudThenNaNs[0] = 0.9f;
    for (const auto i : { 4, 8, 12, 15 })
        loudThenNaNs[(size_t) i] = nan;

    EXPECT_GT (follow (fresh, loudThenNaNs)[15], 0.01f);
}

namespace
{
    using Settings = std::vector<std::pair<const char*, float>>;

    /** The input (and the sidechain, when given) through a processor with the settings, in
        blocks of 512 at 48 kHz. */
    juce::AudioBuffer<float> render (const Settings& settings, const juce::AudioBuffer<float>& input,
                                     const juce::AudioBuffer<float>* sidechain = nullptr, bool withEditor = false)
    {
        test::ProcessorFixture fixture (48000.0, 512);

        for (const auto& [id, value] : settings)
            fixture.set (id, value);

        std::unique_ptr<juce::AudioProcessorEditor> editor;

        if (withEditor)
            editor.reset (fixture.processor->createEditorIfNeeded());

        fixture.prepare();
        auto output = input;

        for (int start = 0; start < output.getNumSamples(); start += 512)
        {
            const auto length = juce::jmin (512, output.getNumSamples() - start);
            float* channels[4] { output.getWritePointer (0, start), output.getWritePointer (1, start) };
            juce::AudioBuffer<float> sidechainCopy;

            if (sidechain != nullptr)
            {
                sidechainCopy = juce::AudioBuffer<float> (2, length);
                for (int c = 0; c < 2; ++c)
                    sidechainCopy.copyFrom (c, 0, *sidechain, c, start, length);

                channels[2] = sidechainCopy.getWritePointer (0);
                channels[3] = sidechainCopy.getWritePointer (1);
            }

            juce::AudioBuffer<float> block (channels, sidechain != nullptr ? 4 : 2, length);
            fixture.process (block);
        }

        if (editor != nullptr)
            fixture.processor->editorBeingDeleted (editor.get());

        return output;
    }
}

TEST (Follower, MovesWhatItSaysOnTheHitsAndNothingWithoutAnAmount)
{
    // A kick every 500 ms on a quiet pad. Each row sets an amount on a patch that is
    // transparent (or dry) without it; the crush noise, against the same patch without the
    // amount, must be at least 20 dB louder just after the hits than in the gaps.
    const auto loop = test::makeDrumLoop (48000.0, 4.0);
    const auto input = loop.mixed();

    struct Row { const char* what; Settings patch; const char* amount; float value; };
    const Row rows[] {
        { "bits", { { "drywet", 1.0f }, { "bits", 24.0f } }, "follow_bits", -16.0f },
        { "hold", { { "drywet", 1.0f }, { "Rate", 1.0f } }, "follow_rate", 40.0f },
        { "cutoff", { { "drywet", 1.0f }, { "filter_active", 1.0f }, { "filter type", 1.0f }, { "frequency", 50.0f } }, "follow_cutoff", 2000.0f },
        { "dry/wet", { { "drywet", 0.0f }, { "bits", 4.0f } }, "follow_mix", 1.0f },
    };

    for (const auto& row : rows)
    {
        auto patch = row.patch;
        patch.push_back ({ "follow_release", 50.0f });
        const auto without = render (patch, input);

        auto with = patch;
        with.push_back ({ row.amount, row.value });
        const auto contrast = test::crushContrast (render (with, input), without, loop);
        std::cout << "follower on " << row.what << ": crush noise " << contrast.afterHits << " dB after the hits, "
                  << contrast.inGaps << " dB in the gaps" << std::endl;
        EXPECT_GE (contrast.decibels(), 20.0) << row.what << ": " << contrast.afterHits << " dB after the hits, "
                                              << contrast.inGaps << " dB in the gaps";

        // Without an amount, the follower changes nothing, to the bit: also while it follows
        // for an open editor, from either source.
        auto idle = patch;
        idle.push_back ({ "follow_source", 1.0f });
        EXPECT_TRUE (test::bitIdentical (render (patch, input, nullptr, true), without)) << row.what;
        EXPECT_TRUE (test::bitIdentical (render (idle, input, &loop.kicks, true), without)) << row.what;
    }
}

TEST (Follower, FollowsTheSidechainWhenToldAndSilenceWithoutOne)
{
    // The pad on the input, the kicks on the sidechain only: the same contrast as with the
    // kicks on the input. With no sidechain, the follower hears silence and adds nothing.
    const auto loop = test::makeDrumLoop (48000.0, 4.0);
    const Settings patch { { "drywet", 1.0f }, { "bits", 24.0f }, { "follow_release", 50.0f } };
    auto ducked = patch;
    ducked.push_back ({ "follow_bits", -16.0f });
    ducked.push_back ({ "follow_source", 1.0f });

    const auto reference = render (patch, loop.pad);
    const auto contrast = test::crushContrast (render (ducked, loop.pad, &loop.kicks), reference, loop);
    std::cout << "follower on the sidechain: crush noise " << contrast.afterHits << " dB after the hits, "
              << contrast.inGaps << " dB in the gaps" << std::endl;
    EXPECT_GE (contrast.decibels(), 20.0) << contrast.afterHits << " dB after the hits, " << contrast.inGaps << " dB in the gaps";

    EXPECT_TRUE (test::bitIdentical (render (ducked, loop.pad), reference));

    // The input follower with every amount at 0 sounds the same.
    auto inputSource = patch;
    inputSource.push_back ({ "follow_source", 0.0f });
    EXPECT_TRUE (test::bitIdentical (render (inputSource, loop.pad, &loop.kicks), reference));
}
