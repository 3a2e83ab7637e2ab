// The built plugins and app in real hosts and tools, each checked by what it does to a
// sound: a 440 Hz sine at -6 dBFS, stereo, 48 kHz. With bits 4 and only the wet signal the
// output holds 17 levels and has the level of our own renderer's output for the same
// settings; at the defaults the equal-power mix of dry and (transparent) wet is +3.01 dB.
//
// Needs the hosts that scripts/install-deps.sh installs; a missing one is a failure.

#include "cli/RenderCliFixture.h"
#include "lv2/Lv2PortLayout.h"
#include "support/DrumLoop.h"
#include "support/RandomDraws.h"
#include "support/StartPatches.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <iostream>
#include <set>

namespace
{
    const juce::String uri = VOZ_LV2_URI;
    const juce::File lv2Path = juce::File (VOZ_LV2_BUNDLE).getParentDirectory();

    struct Measured
    {
        size_t levels;
        double rmsDecibels;
    };

    /** Levels and RMS level of both channels, after the first half second (where the
        hosts start their clients and parameters may still glide). */
    Measured measure (const juce::AudioBuffer<float>& samples, int skip = 24000)
    {
        std::set<long> levels;
        double sum = 0.0;
        long count = 0;

        for (int c = 0; c < samples.getNumChannels(); ++c)
        {
            for (int i = skip; i < samples.getNumSamples(); ++i)
            {
                const auto x = (double) samples.getSample (c, i);
                levels.insert (std::lround (x * 1.0e5));
                sum += x * x;
                ++count;
            }
        }

        return { levels.size(), count > 0 ? 10.0 * std::log10 (sum / (double) count + 1.0e-30) : -300.0 };
    }

    /** Channels as raw interleaved float, as jack-stdio reads them. */
    bool writeRaw (const juce::File& file, const juce::AudioBuffer<float>& samples)
    {
        juce::MemoryOutputStream interleaved;

        for (int i = 0; i < samples.getNumSamples(); ++i)
            for (int c = 0; c < samples.getNumChannels(); ++c)
                interleaved.writeFloat (samples.getSample (c, i));

        return file.replaceWithData (interleaved.getData(), interleaved.getDataSize());
    }

    /** Raw interleaved stereo float, as jack-stdio reads and writes it. */
    juce::AudioBuffer<float> readRawStereo (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const auto frames = (int) (data.getSize() / (2 * sizeof (float)));
        juce::AudioBuffer<float> samples (2, frames);
        const auto* interleaved = static_cast<const float*> (data.getData());

        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c)
                samples.setSample (c, i, interleaved[2 * i + c]);

        return samples;
    }

    /** How loud the crush noise of a recording of the drum loop's pad is after the kicks
        and between them, found without placing the recording against the input: a busy
        machine may drop a period of a JACK player's or recorder's here and there, which
        shifts what follows. The pad has nothing high (chords of 220 to 330 Hz), the crush
        noise is broadband, and a dropped period is one step in 480 samples. So: the energy
        of the recording's third difference (a high-pass that takes the pad down by some
        80 dB) in 10 ms windows, the loudest 5 % (the kicks' crush, some 10 % of the time)
        against the median (the gaps). */
    test::Contrast crushWindows (const juce::AudioBuffer<float>& samples)
    {
        std::vector<double> windows;

        for (int start = 3; start + 480 <= samples.getNumSamples(); start += 480)
        {
            double energy = 0.0;
            for (int c = 0; c < 2; ++c)
                for (int i = start; i < start + 480; ++i)
                {
                    const auto* x = samples.getReadPointer (c, i - 3);
                    energy += juce::square ((double) x[3] - 3.0 * x[2] + 3.0 * x[1] - (double) x[0]);
                }

            windows.push_back (energy / 960.0 + 1.0e-30);
        }

        std::sort (windows.begin(), windows.end());
        return { 10.0 * std::log10 (windows[windows.size() * 95 / 100]), 10.0 * std::log10 (windows[windows.size() / 2]) };
    }

    class RealHosts : public test::RenderCli
    {
    protected:
        void SetUp() override
        {
            RenderCli::SetUp();
            juce::AudioBuffer<float> sine (2, 96000);

            for (int i = 0; i < sine.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    sine.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / 48000.0));

            input = writeWav ("sine.wav", sine, 48000.0);
            rawInput = file ("sine.f32");
            juce::MemoryOutputStream interleaved;

            for (int i = 0; i < sine.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    interleaved.writeFloat (sine.getSample (c, i));

            ASSERT_TRUE (rawInput.replaceWithData (interleaved.getData(), interleaved.getDataSize()));
            inputLevel = measure (sine).rmsDecibels;
        }

        /** Runs a command line (through the shell), returns its exit code and output. */
        test::Result shell (const juce::String& commandLine, int timeoutSeconds = 120) const
        {
            const auto result = test::runBounded ({ "/bin/sh", "-c", commandLine + " 2>&1" }, timeoutSeconds);
            return { result.exitCode, result.output };
        }

        static juce::String quoted (const juce::File& f) { return f.getFullPathName().quoted(); }

        /** A home folder for the app with its settings file as a user leaves it after
            choosing JACK and unmuting the input. `inputs`: which of the device's inputs are
            on, a digit per input as the framework keeps them ("11": the first two);
            `extraValues`: more of the settings, as XML. */
        juce::File appHome (const juce::String& inputs, const juce::String& extraValues = {})
        {
            const auto home = file ("home");
            EXPECT_TRUE (home.getChildFile (".config").createDirectory());
            const auto settings = juce::String (R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="256" audioDeviceInChans="INPUTS" audioDeviceOutChans="11"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
EXTRA</PROPERTIES>
)");
            EXPECT_TRUE (home.getChildFile (".config/vozareZOZA.settings")
                             .replaceWithText (settings.replace ("INPUTS", inputs).replace ("EXTRA", extraValues)));
            return home;
        }

        /** Our renderer's output for bits 4, wet only: the reference level. */
        Measured rendererCrushed()
        {
            const auto output = file ("ours.wav");
            const auto result = run ({ "--preroll", "0", "--set", "bits=4", "--set", "drywet=1", input.getFullPathName(), output.getFullPathName() });
            EXPECT_EQ (result.exitCode, 0) << result.output;
            return measure (read (output).samples);
        }

        void expectCrushedLikeTheRenderer (const Measured& host, const char* what)
        {
            const auto reference = rendererCrushed();
            EXPECT_EQ (reference.levels, 17u);
            EXPECT_EQ (host.levels, 17u) << what;
            EXPECT_NEAR (host.rmsDecibels, reference.rmsDecibels, 0.1) << what;
        }

        juce::File input, rawInput;
        double inputLevel = 0.0;
    };
}

TEST_F (RealHosts, Lv2ValidateFindsNoErrors)
{
    const auto result = shell ("lv2_validate " + quoted (juce::File (VOZ_LV2_BUNDLE)) + "/*.ttl");
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("Found 0 errors")) << result.output;
}

TEST_F (RealHosts, Lv2fileAndLv2applyPlayEveryPatchLikeTheRendererFromTheFirstSample)
{
    // lv2file activates the plugin before it connects and writes the ports; lv2apply
    // connects first and runs one sample at a time. Either way the ports' values are the
    // patch the file starts with, sample for sample the renderer's. (Unless told otherwise,
    // lv2file treats output beyond full scale as its own error and changes it.)
    const auto programme = writeWav ("programme.wav", test::makeStartProgramme(), 48000.0);

    for (const auto& patch : test::startPatches())
    {
        juce::StringArray rendererArguments { "--preroll", "0", "--block", "512" };
        juce::String lv2fileSettings, lv2applySettings;

        for (const auto& v : patch.values)
        {
            rendererArguments.addArray ({ "--set", juce::String (v.id) + "=" + juce::String (v.value) });
            const auto symbol = Lv2PortLayout::symbolFor (v.id);
            lv2fileSettings << " -p " << symbol << ":" << juce::String (v.value);
            lv2applySettings << " -c " << symbol << " " << juce::String (v.value);
        }

        const auto reference = file ("renderer.wav");
        rendererArguments.addArray ({ programme.getFullPathName(), reference.getFullPathName() });
        const auto rendered = run (rendererArguments);
        ASSERT_EQ (rendered.exitCode, 0) << patch.name << ": " << rendered.output;
        const auto expected = read (reference).samples;

        const struct
        {
            const char* tool;
            juce::String arguments;
        } tools[] { { "lv2file", "-b 512 --ignore-clipping" + lv2fileSettings }, { "lv2apply", lv2applySettings } };

        for (const auto& t : tools)
        {
            const auto output = file (juce::String (t.tool) + ".wav");
            output.deleteFile();
            const auto result = shell ("LV2_PATH=" + quoted (lv2Path) + " " + t.tool + " -i " + quoted (programme) + " -o "
                                       + quoted (output) + " " + t.arguments + " " + uri);
            ASSERT_EQ (result.exitCode, 0) << t.tool << ", " << patch.name << ": " << result.output;
            EXPECT_EQ (test::describeDifference (read (output).samples, expected), "none")
                << t.tool << ", " << patch.name << ": differs from the renderer";
        }
    }
}

TEST_F (RealHosts, Lv2fileListsAndPlaysEveryFactoryPresetLikeTheRenderer)
{
    const auto programme = writeWav ("programme.wav", test::makeStartProgramme(), 48000.0);
    const auto listed = shell ("LV2_PATH=" + quoted (lv2Path) + " lv2file -L " + uri);
    ASSERT_EQ (listed.exitCode, 0) << listed.output;

    const auto names = juce::StringArray::fromLines (run ({ "--list-presets" }).output.trim());
    ASSERT_GT (names.size(), 17);

    for (int i = 1; i < names.size(); ++i)
    {
        const auto name = names[i].fromFirstOccurrenceOf ("\t", false, false);
        EXPECT_TRUE (listed.output.contains ("Preset: " + name + "\n")) << "lv2file -L does not list " << name;

        // The preset written to a file and rendered from it.
        const auto presetFile = file ("preset.xml");
        const auto rendered = file ("renderer.wav");
        ASSERT_EQ (run ({ "--preset", name, "--save-preset", presetFile.getFullPathName() }).exitCode, 0) << name;
        ASSERT_EQ (run ({ "--preroll", "0", "--block", "512", "--preset", presetFile.getFullPathName(), programme.getFullPathName(),
                          rendered.getFullPathName() }).exitCode, 0) << name;
        const auto expected = read (rendered).samples;

        const auto output = file ("lv2file.wav");
        output.deleteFile();
        const auto result = shell ("LV2_PATH=" + quoted (lv2Path) + " lv2file -b 512 --ignore-clipping -i " + quoted (programme)
                                   + " -o " + quoted (output) + " -P " + name.quoted() + " " + uri);
        ASSERT_EQ (result.exitCode, 0) << name << ": " << result.output;

        // lv2file plays a preset with random draws too, but two instances need not play it alike.
        if (! test::drawsRandomValues (presetFile))
        {
            EXPECT_EQ (test::describeDifference (read (output).samples, expected), "none") << "lv2file -P " << name << ": differs from the renderer";
        }
    }
}

TEST_F (RealHosts, JalvConsoleOnJackCrushes)
{
    const auto recording = file ("jalv.f32");
    const auto result = shell (juce::String (VOZ_JACK_RECORD) + " " + quoted (rawInput) + " " + quoted (recording)
                               + " 1.5 vozjalv audio_in_1,audio_in_2 audio_out_1,audio_out_2 -- env LV2_PATH=" + quoted (lv2Path)
                               + " jalv -i -n vozjalv -c bits=4 -c drywet=1 " + uri);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    expectCrushedLikeTheRenderer (measure (readRawStereo (recording)), "jalv on JACK");
}

TEST_F (RealHosts, StandaloneOnJackPassesAudioThreeDecibelsUp)
{
    // The app with JACK chosen and its input unmuted, in a home folder of its own. It needs a
    // display for its window.
    const auto home = appHome ("11");

    const auto recording = file ("standalone.f32");
    const auto result = shell (juce::String (VOZ_JACK_RECORD) + " " + quoted (rawInput) + " " + quoted (recording)
                               + " 1.5 vozareZOZA in_1,in_2 out_1,out_2 -- env HOME=" + quoted (home)
                               + " xvfb-run -a -s '-screen 0 1280x900x24' " + juce::String (VOZ_STANDALONE_BINARY).quoted());
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto out = measure (readRawStereo (recording));
    EXPECT_NEAR (out.rmsDecibels - inputLevel, 3.0103, 0.05);
}

TEST_F (RealHosts, ThePluginWithASidechainFollowsItInLv2fileAndJalv)
{
    // The pad on the main inputs, the kicks on the sidechain inputs of the plugin with a
    // sidechain, the crush following them (-16 bits at full level). lv2file, told to connect
    // a four-channel file's channels to the four inputs, plays exactly what the renderer
    // makes of the pad with the kicks as its --sidechain; jalv on a JACK server, with the
    // kicks played into its sidechain ports, makes the crush noise 20 dB louder after the
    // kicks than between them.
    const auto loop = test::makeDrumLoop (48000.0, 4.0);
    const juce::String sidechainUri = VOZ_LV2_SIDECHAIN_URI;
    const juce::StringArray settings { "drywet=1", "follow_source=1", "follow_release=50", "follow_bits=-16" };

    juce::AudioBuffer<float> four (4, loop.pad.getNumSamples());
    for (int c = 0; c < 4; ++c)
        four.copyFrom (c, 0, c < 2 ? loop.pad : loop.kicks, c % 2, 0, four.getNumSamples());

    const auto both = writeWav ("four.wav", four, 48000.0);
    const auto pad = writeWav ("pad.wav", loop.pad, 48000.0);
    const auto kicks = writeWav ("kicks.wav", loop.kicks, 48000.0);

    juce::StringArray rendererArguments { "--preroll", "0", "--block", "512", "--sidechain", kicks.getFullPathName() };
    juce::String lv2fileSettings, jalvSettings;

    for (const auto& setting : settings)
    {
        rendererArguments.addArray ({ "--set", setting });
        lv2fileSettings << " -p " << setting.replaceCharacter ('=', ':');
        jalvSettings << " -c " << setting;
    }

    rendererArguments.addArray ({ pad.getFullPathName(), file ("renderer.wav").getFullPathName() });
    ASSERT_EQ (run (rendererArguments).exitCode, 0);
    const auto expected = read (file ("renderer.wav")).samples;
    const auto reference = read (pad).samples;
    EXPECT_GE (test::crushContrast (expected, reference, loop).decibels(), 20.0) << "the renderer's sidechain";

    const auto output = file ("lv2file.wav");
    const auto result = shell ("LV2_PATH=" + quoted (lv2Path) + " lv2file -b 512 --ignore-clipping -i " + quoted (both) + " -o "
                               + quoted (output) + " -c 1:audio_in_1 -c 2:audio_in_2 -c 3:sidechain_in_1 -c 4:sidechain_in_2"
                               + lv2fileSettings + " " + sidechainUri);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (test::describeDifference (read (output).samples, expected), "none") << "lv2file with the sidechain differs from the renderer";

    // In jalv, in real time, measured without placing the recording against the input.
    ASSERT_TRUE (writeRaw (file ("played.f32"), four));
    const auto recording = file ("jalv.f32");
    const auto recorded = shell (juce::String (VOZ_JACK_RECORD) + " " + quoted (file ("played.f32")) + " " + quoted (recording)
                                 + " 3.5 vozjalv audio_in_1,audio_in_2,sidechain_in_1,sidechain_in_2 audio_out_1,audio_out_2 -- env LV2_PATH="
                                 + quoted (lv2Path) + " jalv -i -n vozjalv" + jalvSettings + " " + sidechainUri);
    ASSERT_EQ (recorded.exitCode, 0) << recorded.output;

    const auto contrast = crushWindows (readRawStereo (recording));
    const auto rendered = crushWindows (expected);
    std::cout << "jalv, sidechain ports: high-frequency energy " << contrast.afterHits << " dB in the loudest 5 % of 10 ms, "
              << contrast.inGaps << " dB in the median (the renderer: " << rendered.afterHits << " and " << rendered.inGaps << " dB)" << std::endl;
    EXPECT_GE (contrast.decibels(), 20.0) << contrast.afterHits << " dB in the loudest 5 %, " << contrast.inGaps << " dB in the median";
}

TEST_F (RealHosts, TheAppFeedsItsSidechainFromTheDevicesThirdAndFourthInputs)
{
    // The app on a JACK server with four capture ports, as a user leaves it with four
    // inputs chosen: the pad into inputs 1 and 2, the kicks into 3 and 4, and a patch where
    // the follower listens to the sidechain. The crush follows the kicks.
    const auto loop = test::makeDrumLoop (48000.0, 4.0);
    juce::AudioBuffer<float> four (4, loop.pad.getNumSamples());
    for (int c = 0; c < 4; ++c)
        four.copyFrom (c, 0, c < 2 ? loop.pad : loop.kicks, c % 2, 0, four.getNumSamples());
    ASSERT_TRUE (writeRaw (file ("played.f32"), four));

    const auto state = file ("state.bin");
    ASSERT_EQ (run ({ "--set", "drywet=1", "--set", "follow_source=1", "--set", "follow_release=50", "--set", "follow_bits=-16",
                      "--save-preset", state.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock blob;
    ASSERT_TRUE (state.loadFileAsData (blob));

    const auto home = appHome ("1111", "  <VALUE name=\"filterState\" val=\"" + blob.toBase64Encoding() + "\"/>\n");

    const auto recording = file ("standalone.f32");
    const auto result = shell ("VOZ_JACK_CAPTURE=4 " + juce::String (VOZ_JACK_RECORD) + " " + quoted (file ("played.f32")) + " " + quoted (recording)
                               + " 4.5 vozareZOZA in_1,in_2,in_3,in_4 out_1,out_2 -- env HOME=" + quoted (home)
                               + " xvfb-run -a -s '-screen 0 1280x900x24' " + juce::String (VOZ_STANDALONE_BINARY).quoted());
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto recorded = readRawStereo (recording);
    const auto contrast = crushWindows (recorded);
    std::cout << "the app, inputs 3 and 4: high-frequency energy " << contrast.afterHits << " dB in the loudest 5 % of 10 ms, "
              << contrast.inGaps << " dB in the median" << std::endl;
    EXPECT_GE (contrast.decibels(), 20.0) << contrast.afterHits << " dB in the loudest 5 %, " << contrast.inGaps << " dB in the median";
}

TEST_F (RealHosts, TheAppPlaysAFileThroughTheEffectAsTheRendererDoes)
{
    // The app on JACK, told to play a file: what comes out is the renderer's output of that
    // file with the same state and block size, to the bit; the device's input (a sine here)
    // is not heard. The file starts with two seconds of silence, in which the recorder
    // connects (the app plays from its first block), and everything of the patch is at
    // rest. A file at another rate is resampled to the device's: as loud as the renderer's
    // output of it, and as long at the device's rate.
    const auto state = file ("state.bin");
    ASSERT_EQ (run ({ "--set", "bits=5", "--set", "drywet=1", "--set", "Gain In=3", "--set", "filter_active=1",
                      "--set", "pre / post=1", "--set", "frequency=3000", "--save-preset", state.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock blob;
    ASSERT_TRUE (state.loadFileAsData (blob));

    const auto loop = test::makeDrumLoop (48000.0, 1.0);

    for (const auto rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        const auto silence = (int) (2 * rate);
        juce::AudioBuffer<float> music (2, silence + (int) rate);
        music.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < (int) rate; ++i)
                music.setSample (c, silence + i, loop.pad.getSample (c, i) + loop.kicks.getSample (c, i) + (i == 0 ? 0.25f : 0.0f));

        const auto played = writeWav ("played.wav", music, rate, 24);
        ASSERT_EQ (run ({ "--preroll", "0", "--block", "256", "--preset", state.getFullPathName(), played.getFullPathName(),
                          file ("renderer.wav").getFullPathName() }).exitCode, 0);
        const auto rendered = read (file ("renderer.wav")).samples;
        ASSERT_EQ (rendered.getMagnitude (0, silence), 0.0f);
        ASSERT_NE (rendered.getSample (0, silence), 0.0f);
        juce::AudioBuffer<float> expected (2, rendered.getNumSamples() - silence);
        for (int c = 0; c < 2; ++c)
            expected.copyFrom (c, 0, rendered, c, silence, expected.getNumSamples());

        const auto home = appHome ("11", "  <VALUE name=\"filterState\" val=\"" + blob.toBase64Encoding() + "\"/>\n"
                                         "  <VALUE name=\"sourceLoop\" val=\"0\"/>\n");
        const auto recording = file ("standalone.f32");
        const auto result = shell (juce::String (VOZ_JACK_RECORD) + " " + quoted (rawInput) + " " + quoted (recording)
                                   + " 4.5 vozareZOZA in_1,in_2 out_1,out_2 -- env HOME=" + quoted (home)
                                   + " xvfb-run -a -s '-screen 0 1280x900x24' " + juce::String (VOZ_STANDALONE_BINARY).quoted()
                                   + " --play " + quoted (played));
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto recorded = readRawStereo (recording);

        // Where the file's sound starts: its first sample is a step the patch makes loud.
        int start = 0;
        while (start < recorded.getNumSamples() && recorded.getSample (0, start) == 0.0f)
            ++start;

        ASSERT_GT (start, 0) << "the recording starts inside the sound: the recorder connected late";

        if (rate == 48000.0)
        {
            ASSERT_LE (start + expected.getNumSamples(), recorded.getNumSamples()) << "the file's end is not in the recording";
            juce::AudioBuffer<float> aligned (2, expected.getNumSamples());
            for (int c = 0; c < 2; ++c)
                aligned.copyFrom (c, 0, recorded, c, start, expected.getNumSamples());

            EXPECT_EQ (test::describeDifference (aligned, expected), "none") << "the app's output from sample " << start;
            // After the file's end (not looping) only the filter's tail, not the file again.
            EXPECT_LT (recorded.getMagnitude (start + expected.getNumSamples(), recorded.getNumSamples() - start - expected.getNumSamples()),
                       1.0e-6f);
        }
        else
        {
            const auto length = (int) std::lround (expected.getNumSamples() * 48000.0 / rate);
            ASSERT_LE (start + length + 400, recorded.getNumSamples()) << "the file's end is not in the recording";
            int last = start;
            for (int i = start; i < recorded.getNumSamples(); ++i)
                if (std::abs (recorded.getSample (0, i)) > 1.0e-4f)
                    last = i;

            EXPECT_NEAR (last - start, length, 300) << "48 kHz samples of sound";
            juce::AudioBuffer<float> heard (2, length);
            for (int c = 0; c < 2; ++c)
                heard.copyFrom (c, 0, recorded, c, start, length);

            EXPECT_NEAR (measure (heard, 0).rmsDecibels, measure (expected, 0).rmsDecibels, 0.3);
        }
    }
}
