// The sound must not change by one bit when the code gets faster or safer: renders of many
// patches, block sizes, sample rates and mid-stream changes, compared by the hash of every
// output sample with hashes recorded from the renderer before any such work.
//
// VOZ_PRINT_RENDER_HASHES=1 prints the table with the hashes of this build instead of
// comparing, to record a new reference when the sound is meant to change.
//
// VOZ_RENDER_PEER names another build of the renderer as a command (the Windows build under
// Wine, say: "wine /path/vozarezoza-render.exe"); the peer test renders the same table with
// it and compares its output with this build's, sample by sample.

#include "cli/RenderCliFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <future>
#include <iterator>
#include <vector>

using test::RenderCli;

namespace
{
    /** 64-bit FNV-1a over the bit patterns of every sample, channel after channel. */
    juce::uint64 hashSamples (const juce::AudioBuffer<float>& samples)
    {
        // Starts from the FNV-1a offset basis, so a buffer without samples hashes to this
        // constant. The channel count and length are not mixed in; only the sample bits and their
        // order count.
        juce::uint64 hash = 0xcbf29ce484222325ull;

        for (int c = 0; c < samples.getNumChannels(); ++c)
        {
            for (int i = 0; i < samples.getNumSamples(); ++i)
            {
                // The bits are copied rather than the value compared, so results that compare
                // equal as numbers can still change the hash: 0.0f and -0.0f differ in the sign
                // bit.
                juce::uint32 bits;
                const auto value = samples.getSample (c, i);
                std::memcpy (&bits, &value, sizeof (bits));

                for (int byte = 0; byte < 4; ++byte)
                {
                    // Shifts take the lowest byte first whatever the byte order of the machine, so
                    // a recorded hash holds on any host. FNV-1a needs the xor before the
                    // multiplication; swapped, the recorded hashes would no longer match.
                    hash ^= (bits >> (8 * byte)) & 0xffu;
                    hash *= 0x100000001b3ull;
                }
            }
        }

        return hash;
    }

    /** 1.5 s of programme-like material: two tones, noise, a hot passage and a silent gap. */
    juce::AudioBuffer<float> makeProgramme (double sampleRate, int numChannels)
    {
        const auto numSamples = (int) (1.5 * sampleRate);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        // The generator restarts from the same seed on each call, so a given rate and channel
        // count yields the same samples on every run. Another seed would invalidate the whole
        // table of hashes.
        juce::uint32 noise = 12345;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / sampleRate;
            // The product wraps modulo 2^32, which is well defined for an unsigned type. It
            // advances once a frame, outside the channel loop and during the gap too, so all
            // channels share one noise value and the gap does not shift the sequence after it.
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits become a fraction from 0 up to but not including 1, then are
            // stretched to the range from -1 up to but not including 1. A shifted value of 2^23
            // gives 0.5 and thus 0.
            const auto white = (double) (noise >> 8) / (double) (1u << 24) * 2.0 - 1.0;
            // Both bounds are exclusive: at 48 kHz the frames 43201 to 50399 are silent, exactly
            // zero in all channels.
            const auto gap = t > 0.9 && t < 1.05;
            const auto hot = t > 0.3 && t < 0.45;

            for (int c = 0; c < numChannels; ++c)
            {
                // The channel index is added as a phase in radians to the 220 Hz tone alone. Left
                // and right therefore differ, and a render that mixed up or merged the channels
                // would not keep its hash, while the mono programme equals the left channel of the
                // stereo one.
                auto x = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t + c)
                       + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 3170.0 * t)
                       + 0.08 * white;
                // The parts add up to at most 0.5 + 0.2 + 0.08 = 0.78, and 1.25 times that is
                // 0.975, so even the hot passage stays below full scale in the input file.
                x *= hot ? 1.25 : 1.0;
                buffer.setSample (c, i, gap ? 0.0f : (float) x);
            }
        }

        return buffer;
    }

    // One row of the table: the patch as command-line options plus the format to render in. The
    // rows are built by position, so the order of the fields must match the order of the values
    // below.
    struct Render
    {
        const char* name;
        double sampleRate;
        int channels;
        int blockSize;
        juce::StringArray arguments;
        // Lower-case hexadecimal without leading zeros, as the test formats its own hash; a few
        // entries have 15 digits for that reason. Padding them to 16 would make the string
        // comparison fail.
        const char* expectedHash;
    };

    // The table copies these lists during static initialisation, which runs in order of definition
    // within this source, so they must stay above it. This one is empty: the renderer runs without
    // any patch option.
    const juce::StringArray defaultPatch {};
    const juce::StringArray crushed { "--set", "bits=8", "--set", "Rate=4" };
    // An option and its value are separate elements, and a name with spaces stays in one element
    // with its value, as in "filter type=2". The patches that set a waveform to 4 also pass a
    // fixed --seed, as a hash can only be compared when the render is repeatable.
    const juce::StringArray full { "--seed", "7", "--set", "bits=8", "--set", "Rate=8", "--set", "filter_active=1",
                                   "--set", "filter type=2", "--set", "pre / post=1", "--set", "quality=4",
                                   "--set", "frequency=1500", "--set", "rate1=0.7", "--set", "amount1=6",
                                   "--set", "waveform1=1", "--set", "rate2=3", "--set", "amount2=20",
                                   "--set", "waveform2=4", "--set", "rate3=0.25", "--set", "amount3=4000",
                                   "--set", "waveform3=0" };
    const juce::StringArray lfos { "--set", "bits=6.5", "--set", "amount1=10", "--set", "waveform1=2", "--set", "rate1=3",
                                   "--set", "amount2=30", "--set", "rate2=5", "--set", "waveform2=3", "--set", "drywet=0.8" };
    const juce::StringArray sampleAndHold { "--seed", "42", "--set", "waveform1=4", "--set", "rate1=13", "--set", "amount1=12",
                                            "--set", "bits=3", "--set", "waveform2=4", "--set", "amount2=40",
                                            "--set", "rate2=9", "--set", "drywet=1" };
    const juce::StringArray filterPre { "--set", "filter_active=1", "--set", "filter type=1", "--set", "quality=12",
                                        "--set", "frequency=800", "--set", "amount3=6000", "--set", "rate3=4",
                                        "--set", "waveform3=1", "--set", "bits=10", "--set", "Rate=2" };
    const juce::StringArray synced { "--seed", "3", "--bpm", "128", "--set", "sync bit=1", "--set", "sync rate=1",
                                     "--set", "sync filter=1", "--set", "amount1=8", "--set", "amount2=60",
                                     "--set", "amount3=3000", "--set", "filter_active=1", "--set", "waveform1=1",
                                     "--set", "waveform2=2", "--set", "waveform3=4", "--set", "sync rate speed=4" };
    const juce::StringArray gains { "--set", "Gain In=12", "--set", "Gain Out=-6", "--set", "drywet=0.3",
                                    "--set", "bits=4", "--set", "Rate=3" };
    // An --at entry reads time:name=value, with the time in seconds: "0.4:Rate=10" changes Rate at
    // 0.4 s. All the changes fall between 0.2 and 1.3 s, inside the 1.5 s of programme.
    const juce::StringArray automation { "--set", "bits=12", "--at", "0.2:bits=4", "--at", "0.4:Rate=10",
                                         "--at", "0.5:filter_active=1", "--at", "0.6:amount1=5", "--at", "0.7:pre / post=1",
                                         "--at", "0.8:drywet=0.9", "--at", "0.9:Gain In=-10", "--at", "1.0:rate1=15",
                                         "--at", "1.1:Rate=1", "--at", "1.2:filter type=2", "--at", "1.3:Gain Out=6" };
    const juce::StringArray extreme { "--set", "bits=1", "--set", "quality=40", "--set", "frequency=20000",
                                      "--set", "filter_active=1", "--set", "amount3=20000", "--set", "amount1=24",
                                      "--set", "amount2=200", "--set", "Rate=200", "--set", "Gain In=24" };
    // The converter section, with its random draws seeded: every option on, in Hz with LFO 2
    // moving the rate, and in samples.
    const juce::StringArray converterHz { "--seed", "5", "--set", "rate_unit=1", "--set", "rate_hz=9000", "--set", "antialias=1",
                                          "--set", "curve=1", "--set", "dither=1", "--set", "jitter=20", "--set", "bits=8",
                                          "--set", "amount2=40", "--set", "rate2=2", "--set", "drywet=0.8" };
    const juce::StringArray converterSamples { "--seed", "6", "--set", "Rate=3", "--set", "antialias=1", "--set", "curve=2",
                                               "--set", "jitter=40", "--set", "bits=6", "--set", "drywet=0.7" };

    // Rows of one patch at one rate and channel count tell whether the block size matters.
    // "crushed" carries the same hash for blocks of 1, 64, 333, 512 and 4096, so its sound must
    // not depend on the block, whereas "automation" and "synced" have a hash of their own for each
    // block size. Editing a patch above means recording again all the rows that use it.
    const Render renders[] {
        { "default", 48000.0, 2, 512, defaultPatch, "5746139445c6120d" },
        { "crushed", 48000.0, 2, 512, crushed, "4fdcca6ff2f27db5" },
        { "full", 48000.0, 2, 512, full, "eae88f322be75e31" },
        { "lfos", 48000.0, 2, 512, lfos, "758397d7c75fba56" },
        { "sample and hold", 48000.0, 2, 512, sampleAndHold, "d07b41e57168c331" },
        { "filter pre", 48000.0, 2, 512, filterPre, "fd5b45358174bbee" },
        { "synced", 48000.0, 2, 512, synced, "efa573db06787ac8" },
        { "gains", 48000.0, 2, 512, gains, "1925bb5a5953f3f2" },
        { "automation", 48000.0, 2, 512, automation, "2ea0f6ad2b4b9fb6" },
        { "extreme", 48000.0, 2, 512, extreme, "59324dac82a3715" },

        { "crushed", 48000.0, 2, 1, crushed, "4fdcca6ff2f27db5" },
        { "crushed", 48000.0, 2, 64, crushed, "4fdcca6ff2f27db5" },
        { "crushed", 48000.0, 2, 333, crushed, "4fdcca6ff2f27db5" },
        { "crushed", 48000.0, 2, 4096, crushed, "4fdcca6ff2f27db5" },
        { "full", 48000.0, 2, 1, full, "eae88f322be75e31" },
        { "full", 48000.0, 2, 64, full, "eae88f322be75e31" },
        { "full", 48000.0, 2, 333, full, "eae88f322be75e31" },
        { "full", 48000.0, 2, 4096, full, "eae88f322be75e31" },
        { "automation", 48000.0, 2, 1, automation, "2b0bad848a1af078" },
        { "automation", 48000.0, 2, 64, automation, "46d53c880ddc0e7c" },
        { "automation", 48000.0, 2, 333, automation, "205cb2617291653b" },
        { "automation", 48000.0, 2, 4096, automation, "e18303607fb04202" },
        { "synced", 48000.0, 2, 1, synced, "63b2464766eb868d" },
        { "synced", 48000.0, 2, 333, synced, "5a30624a9a3ac74f" },
        { "lfos", 48000.0, 2, 7, lfos, "758397d7c75fba56" },
        { "sample and hold", 48000.0, 2, 100, sampleAndHold, "d07b41e57168c331" },

        { "default", 44100.0, 2, 512, defaultPatch, "14f86083ad9925ac" },
        { "default", 96000.0, 2, 512, defaultPatch, "13974bf010e2228" },
        { "full", 44100.0, 2, 512, full, "20a0e2f2cd7bad12" },
        { "full", 96000.0, 2, 256, full, "205bb86436d55472" },
        { "automation", 44100.0, 2, 512, automation, "e3a461b398a436f4" },
        { "automation", 96000.0, 2, 1024, automation, "b07a889659c21938" },
        { "filter pre", 22050.0, 2, 512, filterPre, "864148f1c5629489" },
        { "extreme", 192000.0, 2, 512, extreme, "9ebe26dcff14d772" },

        { "crushed", 48000.0, 1, 512, crushed, "e24cb150e61e97bf" },
        { "full", 48000.0, 1, 512, full, "c1821c4f03a03b9b" },
        { "automation", 44100.0, 1, 128, automation, "fe6b6e6f72e34bfb" },

        { "converter in Hz", 48000.0, 2, 512, converterHz, "7dff7d96921bcc97" },
        { "converter in Hz", 48000.0, 2, 7, converterHz, "7dff7d96921bcc97" },
        { "converter in Hz", 44100.0, 2, 333, converterHz, "69583f11b1fc61d1" },
        { "converter in Hz", 96000.0, 1, 512, converterHz, "412a3d3071ab577b" },
        { "converter in samples", 48000.0, 2, 512, converterSamples, "7d3444676947be34" },
        { "converter in samples", 48000.0, 2, 1, converterSamples, "7d3444676947be34" },
    };
}

// Both tests build their command lines here, so this build and the peer get the same options and
// the same input file and differ only in the output they write.
class RenderHashes : public RenderCli
{
protected:
    /** The arguments that render a case of the table into the named output file. */
    juce::StringArray argumentsFor (const Render& render, const juce::String& outputName)
    {
        // The name carries rate and channel count, such as "programme-48000-2.wav", so rows of the
        // same format share one input. Whatever else the programme came to depend on would have to
        // enter the name too, or a row could pick up the wrong file.
        const auto inputName = juce::String ("programme-") + juce::String ((int) render.sampleRate) + "-"
                             + juce::String (render.channels) + ".wav";
        auto input = file (inputName);

        if (! input.existsAsFile())
            input = writeWav (inputName, makeProgramme (render.sampleRate, render.channels), render.sampleRate);

        // A copy, so the table keeps its options for the next use. The two paths go last, input
        // before output, after all the options.
        auto arguments = render.arguments;
        arguments.addArray ({ "--block", juce::String (render.blockSize), input.getFullPathName(), file (outputName).getFullPathName() });
        return arguments;
    }

    // The patch name alone is ambiguous, since several rows share it; rate, channels and block
    // size tell them apart in a failure message.
    static juce::String labelOf (const Render& render)
    {
        return juce::String (render.name) + " at " + juce::String (render.sampleRate) + " Hz, "
             + juce::String (render.channels) + " ch, block " + juce::String (render.blockSize);
    }
};

TEST_F (RenderHashes, OutputIsBitIdenticalToTheRecordedRenders)
{
    // Only the presence of the variable counts: a value of 0 turns printing on as well.
    const auto printOnly = std::getenv ("VOZ_PRINT_RENDER_HASHES") != nullptr;

    for (const auto& render : renders)
    {
        // All rows write to the same output file, one after the other, so it has to be read before
        // the next run. A failed run ends the whole test here, while a wrong hash further down
        // lets the remaining rows be checked.
        const auto result = run (argumentsFor (render, "out.wav"));
        ASSERT_EQ (result.exitCode, 0) << render.name << ": " << result.output;

        const auto out = read (file ("out.wav"));
        // The length is computed as in makeProgramme: 1.5 s at 22050 Hz is 33075 samples. A render
        // that is cut or has a tail thus fails with its length instead of an unexplained hash.
        ASSERT_EQ (out.samples.getNumSamples(), (int) (1.5 * render.sampleRate)) << render.name;
        const auto hash = juce::String::toHexString ((juce::int64) hashSamples (out.samples));
        const auto label = labelOf (render);

        // The dots in the printed row stand where the name of the patch list belongs, so it must
        // be filled in before the row can go into the table.
        if (printOnly)
            std::cout << "{ \"" << render.name << "\", " << render.sampleRate << ", " << render.channels << ", "
                      << render.blockSize << ", ..., \"" << hash << "\" },\n";
        else
            EXPECT_EQ (hash, juce::String (render.expectedHash)) << label;
    }
}

TEST_F (RenderHashes, PeerBuildRendersTheSameSamples)
{
    const auto* peer = std::getenv ("VOZ_RENDER_PEER");

    if (peer == nullptr)
        GTEST_SKIP() << "VOZ_RENDER_PEER names no other build";

    // Splits at white space but keeps quoted parts together, so a path with spaces can be given in
    // quotes.
    const auto peerCommand = juce::StringArray::fromTokens (peer, true);
    const auto count = std::size (renders);

    // The peer is slow to start (Wine: seconds a render, on one core): a render of the peer
    // runs for each core at once, into files of their own, while ours runs alongside.
    std::vector<juce::StringArray> peerArguments;

    // All argument lists are built before a peer starts. argumentsFor writes missing input files,
    // which must not happen while another render reads them, and the threads hold references into
    // this vector, so it must not grow later.
    for (size_t i = 0; i < count; ++i)
        peerArguments.push_back (argumentsFor (renders[i], "peer-" + juce::String ((int) i) + ".wav"));

    const auto atOnce = (size_t) juce::jmax (1, juce::SystemStats::getNumCpus());
    // Declared after the command and the arguments, hence destroyed before them. The destructor of
    // a future from std::async waits for its thread, so a failed assertion that leaves the test
    // early does not pull those objects away from peers still running.
    std::vector<std::future<test::Result>> peerRenders (count);

    // Indices past the end are ignored, so callers need not check the bounds. The async policy
    // demands a thread of its own; a deferred call would only run at get(), one render after the
    // other. The index is captured by value because the parameter is gone once this returns.
    const auto startPeer = [&] (size_t i)
    {
        if (i < count)
            peerRenders[i] = std::async (std::launch::async, [this, &peerCommand, &peerArguments, i]
                                         { return runProgram (peerCommand, peerArguments[i]); });
    };

    for (size_t i = 0; i < atOnce; ++i)
        startPeer (i);

    auto identical = 0;

    for (size_t i = 0; i < count; ++i)
    {
        const auto& render = renders[i];
        const auto label = labelOf (render);
        const auto ours = run (argumentsFor (render, "ours.wav"));
        const auto theirs = peerRenders[i].get();
        // Fetching one result makes room for the next: with 4 cores, renders 0 to 3 start first,
        // and render 4 once render 0 is done. No more than that many peers run at a time, and each
        // future has been started before the loop reaches it.
        startPeer (i + atOnce);
        ASSERT_EQ (ours.exitCode, 0) << label << ": " << ours.output;
        ASSERT_EQ (theirs.exitCode, 0) << label << " (peer): " << theirs.output;

        const auto a = read (file ("ours.wav"));
        const auto b = read (file ("peer-" + juce::String ((int) i) + ".wav"));
        // The loops below index both buffers with the dimensions of ours, so these must agree
        // before a sample is read.
        ASSERT_EQ (a.samples.getNumChannels(), b.samples.getNumChannels()) << label;
        ASSERT_EQ (a.samples.getNumSamples(), b.samples.getNumSamples()) << label;

        auto largest = 0.0f;
        auto differing = 0;

        for (int c = 0; c < a.samples.getNumChannels(); ++c)
        {
            for (int n = 0; n < a.samples.getNumSamples(); ++n)
            {
                const auto x = a.samples.getSample (c, n);
                const auto y = b.samples.getSample (c, n);

                // Bits are compared here too, so 0.0f against -0.0f counts as a differing sample
                // although it leaves the largest difference at 0.
                if (std::memcmp (&x, &y, sizeof (x)) != 0)
                {
                    ++differing;
                    largest = std::max (largest, std::abs (x - y));
                }
            }
        }

        // Differing bits alone do not fail the test; they are only reported. The size of the
        // largest difference decides.
        if (differing == 0)
        {
            ++identical;
            std::cout << "  bit-identical        " << label << "\n";
        }
        else
        {
            std::cout << "  " << differing << " samples differ, largest by " << largest << ": " << label << "\n";
        }

        // Full scale is 1: beyond a millionth of it, the two builds do not make the same sound.
        EXPECT_LE (largest, 1.0e-6f) << label;
    }

    // A summary for the reader; no check depends on this count.
    std::cout << identical << " of " << std::size (renders) << " renders bit-identical\n";
}
