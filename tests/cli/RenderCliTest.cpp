// Runs the built vozarezoza-render on small generated files.

#include "cli/RenderCliFixture.h"

using test::RenderCli;

// With no options the peak of 0.25 has to come out as 0.25 × √2 ≈ 0.3536, which is 20 × log10
// (1.4142) ≈ 3.01 dB more. Length, rate and channel count follow the input, and a WAV is written
// with 32 bits.
TEST_F (RenderCli, DefaultPatchKeepsLengthRateAndChannelsAndIsThreeDecibelsUp)
{
    for (const auto channels : { 1, 2 })
    {
        const auto input = sineInput (channels);
        const auto result = run ({ input.getFullPathName(), file ("out.wav").getFullPathName() });
        // Fatal, because in the second pass the mono out.wav of the first is still there and would
        // be read in place of a missing result.
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto out = read (file ("out.wav"));
        EXPECT_EQ (out.samples.getNumChannels(), channels);
        EXPECT_EQ (out.samples.getNumSamples(), 44100);
        EXPECT_EQ (out.sampleRate, 44100.0);
        EXPECT_EQ (out.bitsPerSample, 32);
        EXPECT_NEAR (out.samples.getMagnitude (0, 0, 44100), 0.25f * std::sqrt (2.0f), 1.0e-4f);
    }
}

// With drywet at 0 the output is the input times the output gain, so each sample has a known
// value: about 0.5012 times the input at -6 dB and 0.1 times at -20 dB.
TEST_F (RenderCli, SetAndAtChangeParametersAtTheRightBlock)
{
    const auto input = sineInput();
    const auto in = read (input);

    auto result = run ({ "--set", "drywet=0", "--set", "Gain Out=-6", input.getFullPathName(), file ("set.wav").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto set = read (file ("set.wav"));
    const auto gain = juce::Decibels::decibelsToGain (-6.0f);

    // A step of 97 shares no factor with the 100-sample period, so the samples checked fall on
    // changing points of the wave. The second channel is compared here, the first one further
    // down.
    for (int i = 0; i < 44100; i += 97)
        ASSERT_NEAR (set.samples.getSample (1, i), gain * in.samples.getSample (1, i), 1.0e-6f) << i;

    // 0.5 s is sample 22050; the first block of 512 starting at or after it starts at 22528.
    result = run ({ "--set", "drywet=0", "--at", "0.5:Gain Out=-20", input.getFullPathName(), file ("at.wav").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto at = read (file ("at.wav"));

    // Block 43 starts at 43 × 512 = 22016, just before the requested time, and block 44 at 22528.
    // Up to there the output has to be the untouched input.
    for (int i = 0; i < 22528; i += 7)
        ASSERT_NEAR (at.samples.getSample (0, i), in.samples.getSample (0, i), 1.0e-6f) << i;

    // Five samples into the block the gain only has to be on its way down; it need not have
    // arrived.
    EXPECT_LT (std::abs (at.samples.getSample (0, 22528 + 5)), std::abs (in.samples.getSample (0, 22528 + 5)));

    // After 441 samples, which is 10 ms, the change has to be complete and the factor of 0.1 exact
    // to within the tolerance.
    for (int i = 22528 + 441; i < 44100; i += 7)
        ASSERT_NEAR (at.samples.getSample (0, i), 0.1f * in.samples.getSample (0, i), 1.0e-6f) << i;
}

// Saving, loading and saving again has to give the same bytes. Equal files alone would also result
// if both saves lost the same value, so the values are then read back through a processor as well.
TEST_F (RenderCli, SavedPresetLoadsBackToTheSameBlob)
{
    auto result = run ({ "--set", "bits=5.5", "--set", "filter type=2", "--set", "sync rate=1", "--set", "amount3=1234.5",
                         "--save-preset", file ("a.xml").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    result = run ({ "--preset", file ("a.xml").getFullPathName(), "--save-preset", file ("b.xml").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (file ("a.xml").loadFileAsData (a));
    ASSERT_TRUE (file ("b.xml").loadFileAsData (b));
    EXPECT_EQ (a, b);

    test::ProcessorFixture fixture;
    fixture.processor->setStateInformation (b.getData(), (int) b.getSize());
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 5.5f);
    EXPECT_FLOAT_EQ (fixture.get ("filter type"), 2.0f);
    EXPECT_FLOAT_EQ (fixture.get ("sync rate"), 1.0f);
    EXPECT_FLOAT_EQ (fixture.get ("amount3"), 1234.5f);
    // This one was not set on the command line, so it shows that a preset also carries parameters
    // left at their default.
    EXPECT_FLOAT_EQ (fixture.get ("drywet"), 0.5f);

    // The preset drives a render just like the same --set options.
    const auto input = sineInput();
    run ({ "--preset", file ("a.xml").getFullPathName(), input.getFullPathName(), file ("p.wav").getFullPathName() });
    run ({ "--set", "bits=5.5", "--set", "filter type=2", "--set", "sync rate=1", "--set", "amount3=1234.5",
           input.getFullPathName(), file ("s.wav").getFullPathName() });
    // The tolerance is zero: values that come from a file and values that come from options have
    // to lead to identical samples.
    EXPECT_EQ (test::maxDifference (read (file ("p.wav")).samples, read (file ("s.wav")).samples), 0.0f);
}

TEST_F (RenderCli, ListParamsDescribesEveryParameter)
{
    // The table the manual's parameter reference is made from: every parameter, each with
    // its range, default and what it does.
    const auto listed = run ({ "--list-params" });
    ASSERT_EQ (listed.exitCode, 0);
    // The trim removes the final line break, which would otherwise add an empty line and upset the
    // count below.
    const auto lines = juce::StringArray::fromLines (listed.output.trim());
    EXPECT_EQ (lines[0], "identifier\tname\tkind\tminimum\tmaximum\tstep\tdefault\tchoices\tdescription");
    ASSERT_EQ (lines.size(), test::numParameters() + 1);

    for (int i = 1; i < lines.size(); ++i)
    {
        // Empty fields are kept as columns. The bits row has no choices, so two tabs stand
        // together there and it still counts nine columns.
        const auto columns = juce::StringArray::fromTokens (lines[i], "\t", "");
        ASSERT_EQ (columns.size(), 9) << lines[i];
        EXPECT_TRUE (columns[8].isNotEmpty()) << columns[0] << " has no description";
    }

    EXPECT_TRUE (lines.contains ("bits\tBit quality\tfloat\t1\t24\t0.01\t24\t\tBit depth of the crusher, 1 to 24 bits"));
}

// Covers how --preset resolves its argument: a file of that name comes first, then a factory
// preset, and a name that is neither is refused with suggestions.
TEST_F (RenderCli, FactoryPresetsByNameListedAndMistypedNamesNamed)
{
    const auto listed = run ({ "--list-presets" });
    ASSERT_EQ (listed.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (listed.output.trim());
    EXPECT_EQ (lines[0], "category\tname");
    EXPECT_EQ (lines[1], "Default\tDefault");
    EXPECT_TRUE (lines.contains ("Lo-Fi\tTelephone"));

    // A factory preset by name sounds as the same preset saved to a file and loaded back.
    const auto input = sineInput();
    const auto saved = file ("telephone.xml");
    // Lower case here and a capital in the next run: both have to find the same preset.
    ASSERT_EQ (run ({ "--preset", "telephone", "--save-preset", saved.getFullPathName() }).exitCode, 0);
    ASSERT_EQ (run ({ "--preset", "Telephone", input.getFullPathName(), file ("named.wav").getFullPathName() }).exitCode, 0);
    ASSERT_EQ (run ({ "--preset", saved.getFullPathName(), input.getFullPathName(), file ("fromfile.wav").getFullPathName() }).exitCode, 0);
    EXPECT_TRUE (test::bitIdentical (read (file ("named.wav")).samples, read (file ("fromfile.wav")).samples));
    // Without this the comparison above would also pass if neither run had applied the preset and
    // both had returned the input.
    EXPECT_FALSE (test::bitIdentical (read (file ("named.wav")).samples, read (input).samples));

    // A file of the preset's name wins over the factory preset.
    const auto shadowing = juce::File::getCurrentWorkingDirectory().getChildFile ("Telephone");
    // This file lies in the working directory, outside the scratch folder, because a bare name is
    // looked up there. The check keeps the test from overwriting and then deleting a file that was
    // there already.
    ASSERT_FALSE (shadowing.exists());
    ASSERT_EQ (run ({ "--save-preset", shadowing.getFullPathName(), "--set", "bits=3" }).exitCode, 0);
    const auto fromShadow = run ({ "--preset", "Telephone", "--save-preset", file ("shadow.xml").getFullPathName() });
    // Deleted before the result is checked, so that a failed assertion on it does not leave the
    // file behind to shadow the preset in later runs.
    shadowing.deleteFile();
    ASSERT_EQ (fromShadow.exitCode, 0);
    juce::MemoryBlock shadow;
    ASSERT_TRUE (file ("shadow.xml").loadFileAsData (shadow));
    // The blob has 8 bytes of header before the XML text and a terminating NUL after it, hence the
    // offset of 8 and the 9 bytes taken off the size.
    EXPECT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (shadow.getData()) + 8, (int) shadow.getSize() - 9)
                     .contains ("<PARAM id=\"bits\" value=\"3.0\"/>"));

    // A mistyped name is a usage error that names the nearest presets, and writes nothing.
    const auto mistyped = run ({ "--preset", "Telefone", input.getFullPathName(), file ("none.wav").getFullPathName() });
    EXPECT_EQ (mistyped.exitCode, 2);
    EXPECT_TRUE (mistyped.output.contains ("\"Telefone\"")) << mistyped.output;
    EXPECT_TRUE (mistyped.output.contains ("closest factory presets: Telephone")) << mistyped.output;
    EXPECT_FALSE (file ("none.wav").exists());

    // A missing file is still a missing file.
    EXPECT_EQ (run ({ "--preset", file ("missing.xml").getFullPathName(), input.getFullPathName(), file ("none.wav").getFullPathName() }).exitCode, 1);
}

// The patch has modulation running on bit depth and hold length, so the result is the same only if
// the modulation advances by samples and not by blocks. It has no --at, since such a change waits
// for the start of a block and would land elsewhere with another block size.
TEST_F (RenderCli, BlockSizeDoesNotChangeAStaticPatch)
{
    const auto input = sineInput();
    const juce::StringArray patch { "--set", "bits=6", "--set", "Rate=3", "--set", "filter_active=1", "--set", "frequency=3000",
                                    "--set", "amount1=4", "--set", "rate1=7", "--set", "waveform2=1", "--set", "amount2=5" };
    juce::AudioBuffer<float> reference;

    for (const auto* block : { "512", "1", "4096" })
    {
        auto arguments = patch;
        arguments.addArray ({ "--block", block, input.getFullPathName(), file (juce::String (block) + ".wav").getFullPathName() });
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto out = read (file (juce::String (block) + ".wav"));

        // The first pass, with blocks of 512, fills the empty reference; the runs with 1 and 4096
        // are compared with it.
        if (reference.getNumSamples() == 0)
            reference = out.samples;
        else
            EXPECT_EQ (test::maxDifference (out.samples, reference), 0.0f) << "block " << block;
    }
}

TEST_F (RenderCli, OptionValuesFollowASpaceOrAnEqualsSignAndDoubleDashEndsTheOptions)
{
    const auto input = sineInput();
    // The value -3 begins with a dash and still has to be taken as the value of --seed, not as
    // another option.
    const auto spaced = run ({ "--set", "bits=6", "--block", "64", "--at", "0.5:Gain Out=-20", "--seed", "-3",
                               input.getFullPathName(), file ("spaced.wav").getFullPathName() });
    // Only the first equals sign separates option and value: --set=bits=6 is the option --set with
    // the value bits=6.
    const auto joined = run ({ "--set=bits=6", "--block=64", "--at=0.5:Gain Out=-20", "--seed=-3",
                               input.getFullPathName(), file ("joined.wav").getFullPathName() });
    ASSERT_EQ (spaced.exitCode, 0) << spaced.output;
    ASSERT_EQ (joined.exitCode, 0) << joined.output;
    EXPECT_EQ (test::maxDifference (read (file ("spaced.wav")).samples, read (file ("joined.wav")).samples), 0.0f);

    // The same word is an option before "--" and a file name after it.
    const auto asOption = run ({ "--odd.wav", file ("o.wav").getFullPathName() });
    EXPECT_EQ (asOption.exitCode, 2);
    EXPECT_TRUE (asOption.output.contains ("unknown option --odd.wav")) << asOption.output;

    const auto asFile = run ({ "--quiet", "--", "--odd.wav", file ("o.wav").getFullPathName() });
    // Exit code 1 and not 2: the command line is accepted now, and what fails is opening an input
    // file of that name.
    EXPECT_EQ (asFile.exitCode, 1);
    EXPECT_TRUE (asFile.output.contains ("--odd.wav")) << asFile.output;
    EXPECT_FALSE (asFile.output.contains ("unknown option")) << asFile.output;
    EXPECT_FALSE (file ("o.wav").exists());

    // The help is made from the same declarations as the parser: it shows every option.
    const auto help = run ({ "--help" });
    ASSERT_EQ (help.exitCode, 0);

    for (const auto* option : { "--preset", "--set", "--block", "--preroll", "--at", "--bpm", "--seed", "--format",
                                "--out-dir", "--save-preset", "--list-params", "--list-presets", "--quiet", "--version" })
        EXPECT_TRUE (help.output.contains (juce::String (option) + " ")) << option << " is missing from the help:\n" << help.output;
}

// Both parts measure the modulation from the audio alone: the first by the length of a run of
// equal samples, the second by whether renders with equal and different seeds match.
TEST_F (RenderCli, BpmDrivesASyncedLfoAndSeedRepeatsDraws)
{
    // A synced rising saw over one bar on the hold length, no pre-roll: at 1 s and 90 bpm
    // the phase is 1.5 beats of 4, so the hold is about 1 + 0.375 × 200 = 76 samples.
    const auto input = sineInput (1, 1.2, 0.5f);
    // With drywet at 1 only the processed signal is heard, so a held value shows as a run of
    // exactly equal samples.
    const auto result = run ({ "--preroll", "0", "--bpm", "90", "--set", "drywet=1", "--set", "amount2=200",
                               "--set", "waveform2=2", "--set", "sync rate=1", "--set", "sync rate speed=0",
                               input.getFullPathName(), file ("bpm.wav").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto out = read (file ("bpm.wav"));

    // Sample 44100, at 1 s, is probably inside a run, so the search first moves on to where the
    // value changes and measures the next run from its beginning. The input lasts 1.2 s, which
    // leaves 8820 samples for this.
    int runStart = 44100;
    while (out.samples.getSample (0, runStart) == out.samples.getSample (0, runStart - 1))
        ++runStart;
    int runEnd = runStart + 1;
    while (out.samples.getSample (0, runEnd) == out.samples.getSample (0, runStart))
        ++runEnd;
    // The hold grows by only about 0.13 samples over one run of 76, so the margin of 2 covers the
    // drift and the rounding to whole samples.
    EXPECT_NEAR (runEnd - runStart, 76, 2);

    // Sample-and-hold on the bit depth: one seed, one result; another seed, another.
    const juce::StringArray sampleHold { "--set", "waveform1=4", "--set", "rate1=20", "--set", "amount1=20", "--set", "bits=2" };
    // Files a and b share seed 5 and have to be identical; c has seed 6 and has to differ, which
    // also shows that the draws reach the audio.
    for (const auto& [seed, name] : { std::pair { "5", "a.wav" }, { "5", "b.wav" }, { "6", "c.wav" } })
    {
        auto arguments = sampleHold;
        arguments.addArray ({ "--seed", seed, input.getFullPathName(), file (name).getFullPathName() });
        ASSERT_EQ (run (arguments).exitCode, 0);
    }

    EXPECT_EQ (test::maxDifference (read (file ("a.wav")).samples, read (file ("b.wav")).samples), 0.0f);
    EXPECT_GT (test::maxDifference (read (file ("a.wav")).samples, read (file ("c.wav")).samples), 0.0f);
}

TEST_F (RenderCli, PresetsOptionsAndSavedStatesMeanTheSameInACommaLocale)
{
    // The renderer sets no locale of its own; the preload puts its process into a German
    // one, as a host leaves the process of the plugins it loads.
    const juce::StringArray german { "env", "LD_PRELOAD=" VOZ_COMMA_LOCALE_PRELOAD, VOZ_RENDER_BINARY };
    const auto input = sineInput (2, 0.5);
    // Each value and time here has a fraction, so a reading that stops at the decimal point
    // changes the result.
    const juce::StringArray patch { "--preset", "Telephone", "--set", "bits=4.5", "--at", "0.25:drywet=0.75", "--at", "0.125:frequency=1234.5" };

    auto arguments = patch;
    arguments.addArray ({ "--save-preset", file ("c.xml").getFullPathName(), input.getFullPathName(), file ("c.wav").getFullPathName() });
    auto result = run (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    arguments = patch;
    arguments.addArray ({ "--save-preset", file ("de.xml").getFullPathName(), input.getFullPathName(), file ("de.wav").getFullPathName() });
    result = runProgram (german, arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_EQ (test::maxDifference (read (file ("de.wav")).samples, read (file ("c.wav")).samples), 0.0f);
    juce::MemoryBlock inC, inGerman;
    ASSERT_TRUE (file ("c.xml").loadFileAsData (inC));
    ASSERT_TRUE (file ("de.xml").loadFileAsData (inGerman));
    EXPECT_EQ (inGerman, inC);

    // A preset file written in one locale loads whole in the other.
    result = runProgram (german, { "--preset", file ("c.xml").getFullPathName(), "--save-preset", file ("again.xml").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::MemoryBlock again;
    ASSERT_TRUE (file ("again.xml").loadFileAsData (again));
    EXPECT_EQ (again, inC);

    test::ProcessorFixture fixture;
    fixture.processor->setStateInformation (inGerman.getData(), (int) inGerman.getSize());
    // Fixed values, because the comparisons above would still hold if both locales lost the same
    // fractions. The first was set by an option; the next two come from the factory preset.
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 4.5f);
    EXPECT_FLOAT_EQ (fixture.get ("Gain Out"), 9.0f) << "Telephone's output gain";
    EXPECT_FLOAT_EQ (fixture.get ("quality"), 1.2f) << "Telephone's filter quality";
}

// An empty expected value means the text has to be refused, with exit code 2 and no file written.
// Otherwise the text is accepted and the saved state has to hold exactly the number given.
TEST_F (RenderCli, OddNumeralsAreTakenAsWrittenOrRefused)
{
    // One reading of the text decides both whether a value is valid and what plays.
    struct Case { const char* assignment; const char* parameterID; std::optional<float> expected; };
    // The C library's own conversion would take 0x10 as 16, accept inf and nan, and read 4 from
    // "4,5" or "4 5" while ignoring the rest. All of these are refused here, whereas an exponent,
    // a leading plus and spaces around the number are allowed.
    const Case cases[] {
        { "Rate=0x10", "Rate", {} },         { "bits=inf", "bits", {} },         { "bits=-inf", "bits", {} },
        { "bits=nan", "bits", {} },          { "bits=4,5", "bits", {} },         { "bits=4 5", "bits", {} },
        { "bits=", "bits", {} },             { "bits=+-4", "bits", {} },         { "frequency=1e3", "frequency", 1000.0f },
        { "bits= 12 ", "bits", 12.0f },      { "bits=+4", "bits", 4.0f },        { "bits=4.5", "bits", 4.5f },
        { "Rate=16", "Rate", 16.0f },        { "Gain Out=-6.5", "Gain Out", -6.5f },
    };

    for (const auto& c : cases)
    {
        const auto saved = file ("odd.xml");
        // Removed in each pass, so that a file found afterwards was written by this case and not
        // by an earlier one.
        saved.deleteFile();
        const auto result = run ({ "--set", c.assignment, "--save-preset", saved.getFullPathName() });

        if (! c.expected)
        {
            EXPECT_EQ (result.exitCode, 2) << c.assignment << "\n" << result.output;
            EXPECT_FALSE (saved.exists()) << c.assignment;
            continue;
        }

        ASSERT_EQ (result.exitCode, 0) << c.assignment << "\n" << result.output;
        juce::MemoryBlock blob;
        ASSERT_TRUE (saved.loadFileAsData (blob)) << c.assignment;
        test::ProcessorFixture fixture;
        // The saved state goes through a processor, so the check is on the value that would play
        // and not on how the file spells it.
        fixture.processor->setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (fixture.get (c.parameterID), *c.expected) << c.assignment;
    }
}

TEST_F (RenderCli, FileAndFolderNamesBeyondAscii)
{
    // VOZ_RENDER_PEER names another build of the renderer as a command, such as the Windows
    // build under Wine, where a program that reads its arguments or opens its files through
    // narrow strings sees question marks.
    const auto* peer = std::getenv ("VOZ_RENDER_PEER");
    // Quoted parts of the command stay together, so a path with spaces can be given in quotes.
    // Without the variable the renderer built along with the tests is used.
    const auto program = peer != nullptr ? juce::StringArray::fromTokens (peer, true) : juce::StringArray { VOZ_RENDER_BINARY };

    const auto sounds = file (juce::CharPointer_UTF8 ("Kl\xc3\xa4nge"));
    ASSERT_TRUE (sounds.createDirectory().wasOk());
    // The literal is split after \x9c because the b of "bung" is a hexadecimal digit and would be
    // read as part of the escape. The name ends in a check mark, which the usual Western code
    // pages lack, so it survives only if the program handles the name as Unicode throughout.
    const auto name = juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "bung \xe2\x80\x93 \xe2\x9c\x93"));
    const auto input = sounds.getChildFile (name + ".wav");
    ASSERT_TRUE (sineInput (2, 0.2).copyFileTo (input));
    const auto preset = sounds.getChildFile (name + ".xml");
    const auto folderOut = sounds.getChildFile (juce::CharPointer_UTF8 ("Ergebnis \xe2\x9c\x93"));

    struct Case { juce::StringArray arguments; juce::File written; };
    // The order matters: the first case writes the preset that the second one loads. Between them
    // the cases put such names into a preset to save, a preset to load, an input, an output file
    // and an output folder.
    const Case cases[] {
        { { "--set", "bits=6", "--save-preset", preset.getFullPathName() }, preset },
        { { "--preset", preset.getFullPathName(), input.getFullPathName(), sounds.getChildFile (name + " 6 bit.wav").getFullPathName() },
          sounds.getChildFile (name + " 6 bit.wav") },
        { { "--out-dir", folderOut.getFullPathName(), input.getFullPathName() }, folderOut.getChildFile (name + ".wav") },
        { { input.getFullPathName(), sounds.getChildFile (name + ".flac").getFullPathName() }, sounds.getChildFile (name + ".flac") },
    };

    for (const auto& c : cases)
    {
        const auto result = runProgram (program, c.arguments);
        // Fatal, since a later case may need the file this one was to write.
        ASSERT_EQ (result.exitCode, 0) << c.arguments.joinIntoString (" ") << "\n" << result.output;
        ASSERT_TRUE (c.written.existsAsFile()) << c.written.getFullPathName();

        if (c.written.hasFileExtension ("xml"))
            continue;

        const auto out = read (c.written);
        // 0.2 s at 44100 Hz is 8820 samples, so the file was rendered in full and not merely
        // created.
        EXPECT_EQ (out.samples.getNumSamples(), 8820) << c.written.getFullPathName();
    }

    // The preset the renderer wrote under that name is the one it played.
    test::ProcessorFixture fixture;
    juce::MemoryBlock blob;
    ASSERT_TRUE (preset.loadFileAsData (blob));
    fixture.processor->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 6.0f);
}

// The inputs differ in length, channel count and sample rate, so settings carried over from the
// first file to the second would show. The output folder does not exist beforehand, and each
// result keeps the name of its input.
TEST_F (RenderCli, SeveralInputsGoToTheOutputFolder)
{
    writeWav ("one.wav", test::makeSine (100.0, 44100.0, 1000, 1));
    writeWav ("two.wav", test::makeSine (200.0, 48000.0, 3000, 2), 48000.0);
    const auto result = run ({ "--out-dir", file ("rendered").getFullPathName(),
                               file ("one.wav").getFullPathName(), file ("two.wav").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto one = read (file ("rendered/one.wav"));
    const auto two = read (file ("rendered/two.wav"));
    EXPECT_EQ (one.samples.getNumSamples(), 1000);
    EXPECT_EQ (two.samples.getNumChannels(), 2);
    EXPECT_EQ (two.sampleRate, 48000.0);
}

TEST_F (RenderCli, OutputFormatsFollowTheExtension)
{
    const auto input = sineInput (2, 0.2);

    // A null format leaves out --format, so the first case checks what the extension alone
    // selects: 24 bits for FLAC. The other two ask for 16 bits explicitly.
    struct Case { const char* name; const char* format; int bits; };
    for (const auto& c : { Case { "o.flac", nullptr, 24 }, Case { "o.aiff", "int16", 16 }, Case { "o16.wav", "int16", 16 } })
    {
        juce::StringArray arguments;
        if (c.format != nullptr)
            arguments.addArray ({ "--format", c.format });
        arguments.addArray ({ input.getFullPathName(), file (c.name).getFullPathName() });

        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << c.name << ": " << result.output;
        const auto out = read (file (c.name));
        EXPECT_EQ (out.bitsPerSample, c.bits) << c.name;
        // The margin is ten times that of the 32-bit test above, which leaves room for rounding to
        // 16 bits, where one step is 1/32768 or about 0.00003.
        EXPECT_NEAR (out.samples.getMagnitude (0, 0, out.samples.getNumSamples()), 0.25f * std::sqrt (2.0f), 1.0e-3f) << c.name;
    }
}

// Exit code 2 stands for a command line that cannot be accepted, and 1 for an acceptable one whose
// files or folders cannot be used. Each case also has to print a telling part of the message and
// leave the folder as it was.
TEST_F (RenderCli, BadInputNamesTheProblemExitsNonZeroAndLosesNothing)
{
    const auto input = sineInput (2, 0.2);
    file ("text.wav").replaceWithText ("this is not audio");
    writeWav ("three.wav", juce::AudioBuffer<float> (3, 100));
    // Plain XML text lacks the binary header of a saved state, so even the right root element does
    // not make this a preset.
    file ("bad.xml").replaceWithText ("<BitcrushOutputParams/>");
    // An ordinary file used as a folder in the last two cases. Creating something beneath it fails
    // whatever rights the user has.
    file ("afile").replaceWithText ("x");
    const auto existing = file ("existing.wav");
    const auto in = input.getFullPathName(), out = existing.getFullPathName();

    struct Case { juce::StringArray arguments; int exitCode; const char* message; };
    const Case cases[] {
        { { "--set", "colour=1", in, out }, 2, "valid identifiers are \"drywet\"" },
        { { "--set", "bits=30", in, out }, 2, "range 1 to 24" },
        { { "--set", "bits=many", in, out }, 2, "expects a number" },
        { { "--set", "filter type=3", in, out }, 2, "index from 0 to 2" },
        { { "--at", "x:bits=3", in, out }, 2, "--at expects" },
        { { "--block", "0", in, out }, 2, "--block" },
        { { "--format", "float32", in, file ("o.flac").getFullPathName() }, 2, "float32 samples cannot" },
        { { "--bogus", in, out }, 2, "unknown option --bogus" },
        { { in, file ("o.mp3").getFullPathName() }, 2, "output format" },
        { { in }, 2, "missing OUTPUT" },
        { { in, in }, 2, "is the input file itself" },
        { { file ("missing.wav").getFullPathName(), out }, 1, "no such file" },
        { { file ("text.wav").getFullPathName(), out }, 1, "not a WAV, AIFF or FLAC" },
        { { file ("three.wav").getFullPathName(), out }, 1, "3 channels" },
        { { "--preset", file ("text.wav").getFullPathName(), in, out }, 1, "is not a vozareZOZA preset" },
        { { "--preset", file ("bad.xml").getFullPathName(), in, out }, 1, "is not a vozareZOZA preset" },
        { { in, file ("afile/out.wav").getFullPathName() }, 1, "cannot write to folder" },
        { { "--out-dir", file ("afile/sub").getFullPathName(), in }, 1, "cannot create output folder" },
    };

    for (const auto& c : cases)
    {
        // Written anew for each case, so damage done by one does not count against the next.
        existing.replaceWithText ("precious");
        // Comparing the number of files before and after also finds a temporary or half-written
        // output under a name the test does not know.
        const auto before = folder.findChildFiles (juce::File::findFiles, false).size();
        const auto result = run (c.arguments);

        EXPECT_EQ (result.exitCode, c.exitCode) << c.arguments.joinIntoString (" ") << "\n" << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << c.arguments.joinIntoString (" ") << "\n" << result.output;
        EXPECT_EQ (existing.loadFileAsString(), "precious") << c.arguments.joinIntoString (" ");
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), before) << "left a file behind: "
            << c.arguments.joinIntoString (" ");
    }
}

TEST_F (RenderCli, CutOffAndEmptyFilesRenderOnlyWhatTheyHold)
{
    // Two seconds announced; the files hold seven frames and a bit, half of the data, or all of it.
    const auto whole = writeWav ("whole.wav", test::makeSine (441.0, 44100.0, 88200, 2, 0.25f));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    // A frame is two channels of 4 bytes, so the samples take 88200 × 8 = 705600 bytes and what is
    // left over is taken as the header.
    const auto headerBytes = (int) bytes.getSize() - 88200 * 8;
    // The data stops in the middle of a frame: 7 × 8 + 3 = 59 bytes are seven whole frames and 3
    // bytes of an eighth, which has to be dropped. The header is copied as it was and still
    // announces 88200.
    file ("tiny.wav").replaceWithData (bytes.getData(), (size_t) (headerBytes + 7 * 8 + 3));
    file ("half.wav").replaceWithData (bytes.getData(), (size_t) (headerBytes + 44100 * 8 + 5));
    // No samples, and a header that says so: nothing is cut off, so this has to render to an empty
    // file without a warning.
    writeWav ("empty.wav", juce::AudioBuffer<float> (2, 0));

    struct Case { const char* name; int expectedLength; bool cutOff; };
    const Case cases[] {
        { "tiny.wav", 7, true },
        { "half.wav", 44100, true },
        { "whole.wav", 88200, false },
        { "empty.wav", 0, false },
    };

    for (const auto& c : cases)
    {
        const auto out = file (juce::String ("out-") + c.name);
        const auto result = run ({ file (c.name).getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << c.name << "\n" << result.output;

        if (c.cutOff)
        {
            // The warning has to appear although run() passes --quiet.
            EXPECT_TRUE (result.output.contains ("warning: input \"" + file (c.name).getFullPathName() + "\" holds "
                                                 + juce::String (c.expectedLength) + " samples but its header announces 88200"))
                << result.output;
        }
        else
        {
            EXPECT_FALSE (result.output.contains ("warning")) << result.output;
        }

        const auto rendered = read (out);
        EXPECT_EQ (rendered.samples.getNumSamples(), c.expectedLength) << c.name;
        EXPECT_EQ (rendered.samples.getNumChannels(), 2) << c.name;

        // The last samples present are rendered audio, not padding.
        if (c.expectedLength > 100)
        {
            EXPECT_GT (rendered.samples.getMagnitude (0, c.expectedLength - 100, 100), 0.3f) << c.name;
        }
    }
}

// A plain TEST, as nothing here needs the scratch folder. It checks the helper that the renderer's
// runs depend on: a hang has to end in bounded time and stay distinct from an ordinary failure.
TEST (BoundedProcess, AHungProgramAndWhatItStartedAreKilledAndNamed)
{
    // A stand-in that hangs: a shell that ignores the polite signal, and a child of it that
    // does too and holds the output pipe open. Only the kill that follows ends them.
    const auto started = juce::Time::getMillisecondCounter();
    // An ignored signal stays ignored in the programs a shell starts, so the sleep withstands the
    // polite signal too. The wait keeps the outer shell alive as long as its child.
    const auto result = test::runBounded ({ "/bin/sh", "-c", "trap '' TERM; (trap '' TERM; sleep 600) & wait" }, 2);
    const auto seconds = (juce::Time::getMillisecondCounter() - started) / 1000.0;

    EXPECT_TRUE (result.timedOut);
    EXPECT_EQ (result.exitCode, -1);
    EXPECT_TRUE (result.output.contains ("/bin/sh -c trap '' TERM; (trap '' TERM; sleep 600) & wait did not finish within 2 s and was killed"))
        << result.output;
    // Far above the limit of 2 s to allow for a slow machine, yet far below 600 s, which is how
    // long the pipe would stay open if only the outer shell were killed.
    EXPECT_LT (seconds, 60.0) << "the wait was not bounded";

    // A program that ends in time is not mistaken for one that hung.
    const auto quick = test::runBounded ({ "/bin/sh", "-c", "echo done; exit 3" }, 60);
    EXPECT_FALSE (quick.timedOut);
    // The program's own exit code comes through unchanged, which sets an ordinary failure apart
    // from the -1 of a killed program.
    EXPECT_EQ (quick.exitCode, 3);
    EXPECT_EQ (quick.output.trim(), "done");
}
