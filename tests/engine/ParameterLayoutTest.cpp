/*
 * Pins down what the processor shows to hosts: the order, identifiers and names of its parameters,
 * their defaults, ranges, steps and choice lists, and the bus layouts it accepts. Each test builds
 * a fresh fixture and queries it without processing audio. Values appear in two forms: the
 * fixture's get and set use the parameter's own units, while getValue, getDefaultValue and the
 * convert functions work with the normalised 0 to 1 range.
 */
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    juce::RangedAudioParameter& parameter (test::ProcessorFixture& fixture, const char* id)
    {
        auto* p = fixture.processor->parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
}

// Identifiers and their order are what hosts automate and what saved states contain.
TEST (ParameterLayout, IdentifiersAndNamesInHostOrder)
{
    // Identifier first, displayed name second; the place in the table is the parameter's index. A
    // parameter inserted among the others would shift the index of all that follow, so additions
    // go at the end. Spaces and capitals count: "Rate" and "rate1" are different parameters.
    const std::pair<const char*, const char*> expected[] {
        { "drywet", "Dry/Wet" }, { "Rate", "Rate" }, { "bits", "Bit quality" },
        { "Gain In", "Gain In" }, { "Gain Out", "Gain Out" }, { "quality", "Filter quality" },
        { "frequency", "freq" }, { "filter_active", "Filter active" }, { "filter type", "filter type" },
        { "pre / post", "pre / post" }, { "rate1", "LFO BIT freq." }, { "amount1", "Mod. BIT amount" },
        { "waveform1", "Waveform BIT" }, { "rate2", "LFO RATE freq." }, { "amount2", "Mod. RATE amount" },
        { "waveform2", "Waveform RATE" }, { "rate3", "LFO FILTER freq." }, { "amount3", "Mod. FILTER amount" },
        { "waveform3", "Waveform FILTER" }, { "sync bit", "sync bit active" }, { "sync rate", "sync rate active" },
        { "sync filter", "sync filterFreq active" }, { "sync bit speed", "time signature bit" },
        { "sync rate speed", "time signature rate" }, { "sync filterFreq speed", "time signature filterFreq" },
        // The converter's, after all the others: the 25 above keep their places.
        { "rate_unit", "Rate unit" }, { "rate_hz", "Rate Hz" }, { "antialias", "Anti-alias" }, { "curve", "Curve" },
        { "dither", "Dither" }, { "jitter", "Jitter" },
        // The follower's, after the converter's.
        { "follow_source", "Follow source" }, { "follow_attack", "Follow attack" }, { "follow_release", "Follow release" },
        { "follow_bits", "Follow bits" }, { "follow_rate", "Follow hold" }, { "follow_cutoff", "Follow cutoff" },
        { "follow_mix", "Follow dry/wet" },
        // The bit depth's anti-aliasing, after the follower's.
        { "antialias_depth", "Anti-alias depth" },
        // Width and asymmetry, after it.
        { "spread", "Stereo spread" }, { "lfo_phase", "LFO stereo phase" }, { "bias", "Bias" },
    };

    test::ProcessorFixture fixture;
    const auto& parameters = fixture.processor->getParameters();
    // Must stop the test on a mismatch, since the loop below uses the processor's count to index
    // the table.
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected[i].first) << "index " << i;
        // The 100 is a length limit, generous enough that no name here is cut short.
        EXPECT_EQ (p->getName (100), expected[i].second) << "index " << i;
        EXPECT_TRUE (p->getLabel().isEmpty());
    }
}

TEST (ParameterLayout, DefaultsAndRanges)
{
    test::ProcessorFixture fixture;

    // "Rate" is declared below its range; the range clamps it to the minimum.
    EXPECT_FLOAT_EQ (parameter (fixture, "Rate").getDefaultValue(), 0.0f);
    // The same default in the parameter's own units: normalised 0 is the bottom of the range,
    // which is 1.
    EXPECT_FLOAT_EQ (fixture.get ("Rate"), 1.0f);

    // The cutoff knob's skew puts 1 kHz at about 40 % of its travel.
    EXPECT_NEAR (parameter (fixture, "frequency").getValue(), 0.401f, 0.001f);

    EXPECT_FLOAT_EQ (fixture.get ("drywet"), 0.5f);
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 24.0f);
    EXPECT_FLOAT_EQ (fixture.get ("quality"), 0.7f);
    // A choice parameter's value is the index into its list, so 2 means "1/4" here.
    EXPECT_FLOAT_EQ (fixture.get ("sync bit speed"), 2.0f);

    // Values snap to the parameter's step.
    fixture.set ("bits", 7.5049f);
    // Without snapping, 7.5049 would come back as it is, well outside the float tolerance.
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 7.5f);
    fixture.set ("Gain In", -20.04f);
    EXPECT_NEAR (fixture.get ("Gain In"), -20.0f, 1.0e-4f);

    const auto* noteValue = dynamic_cast<juce::AudioParameterChoice*> (&parameter (fixture, "sync filterFreq speed"));
    ASSERT_NE (noteValue, nullptr);
    // The order matters as much as the words, because the value is an index. Even an entry added
    // at the end moves the normalised values hosts automate: index 2 is 2 / 8 = 0.25 of the travel
    // with nine entries, but 2 / 9 with ten.
    EXPECT_EQ (noteValue->choices.joinIntoString (","), "1,1/2,1/4,1/8,1/16,3/2,3/4,3/8,3/16");

    const auto* type = dynamic_cast<juce::AudioParameterChoice*> (&parameter (fixture, "filter type"));
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (type->choices.joinIntoString (","), "lowpass,highpass,bandpass");

    const auto* waveform = dynamic_cast<juce::AudioParameterChoice*> (&parameter (fixture, "waveform2"));
    ASSERT_NE (waveform, nullptr);
    // Other tests select waveforms by these indices, such as 2 for the rising saw and 4 for sample
    // and hold.
    EXPECT_EQ (waveform->choices.joinIntoString (","), "Sine,Triangular,Saw up,Saw down,S&H");

    // The converter starts off: samples, linear, no anti-alias, dither or jitter.
    for (const auto* id : { "rate_unit", "antialias", "curve", "dither", "jitter" })
        EXPECT_FLOAT_EQ (fixture.get (id), 0.0f) << id;

    EXPECT_FLOAT_EQ (fixture.get ("rate_hz"), 12000.0f);
    const auto& rateHz = parameter (fixture, "rate_hz");

    // Logarithmic: the middle of the travel is the geometric mean of the ends, and equal
    // ratios take equal travel.
    EXPECT_NEAR (rateHz.convertFrom0to1 (0.5f), std::sqrt (50.0f * 48000.0f), 0.5f);
    // Both spans double the frequency, so each takes ln 2 / ln 960, about 0.101 of the travel from
    // 50 to 48000 Hz.
    EXPECT_NEAR (rateHz.convertTo0to1 (200.0f) - rateHz.convertTo0to1 (100.0f),
                 rateHz.convertTo0to1 (20000.0f) - rateHz.convertTo0to1 (10000.0f), 1.0e-5f);
    // A round trip through the normalised value can miss 11025 by a small fraction; the text must
    // still show the whole number, without decimals.
    EXPECT_EQ (rateHz.getText (rateHz.convertTo0to1 (11025.0f), 20), "11025");

    const auto* curve = dynamic_cast<juce::AudioParameterChoice*> (&parameter (fixture, "curve"));
    ASSERT_NE (curve, nullptr);
    // The micro sign is spelled out as UTF-8 bytes and wrapped in CharPointer_UTF8, since a
    // juce::String made from a plain literal expects ASCII.
    EXPECT_EQ (curve->choices.joinIntoString (","), juce::String (juce::CharPointer_UTF8 ("linear,\xc2\xb5-law,A-law")));

    const auto* unit = dynamic_cast<juce::AudioParameterChoice*> (&parameter (fixture, "rate_unit"));
    ASSERT_NE (unit, nullptr);
    // "samples" has to stay first, as the default index of 0 checked above selects it.
    EXPECT_EQ (unit->choices.joinIntoString (","), "samples,Hz");
}

TEST (ParameterLayout, BusLayoutsAreMonoOrStereoOnly)
{
    // Main in and out alike, mono or stereo; the sidechain off, mono or stereo.
    test::ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    using Set = juce::AudioChannelSet;

    struct Case { Set in, out, sidechain; bool supported; };
    const Case cases[] {
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::mono(), Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
        { Set::quadraphonic(), Set::quadraphonic(), Set::disabled(), false },
        { Set::stereo(), Set::stereo(), Set::quadraphonic(), false },
    };

    // The layouts are only queried and not applied, so one processor serves all the cases.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        // The sidechain is the second input bus and is added even when disabled: JUCE turns down a
        // layout whose number of buses differs from the processor's, whatever the channel sets
        // are.
        layout.inputBuses.add (c.sidechain);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription() << ", sidechain " << c.sidechain.getDescription();
    }
}
