#include "parameters/ParameterLayout.h"

#include "parameters/ChoiceTexts.h"
#include "parameters/ParameterIDs.h"

#include <cmath>

namespace
{
    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name,
                                                          float minimum, float maximum, float step,
                                                          float skew, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                            juce::NormalisableRange<float> { minimum, maximum, step, skew },
                                                            defaultValue);
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                            const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex);
    }

    std::unique_ptr<juce::AudioParameterBool> makeSwitch (const char* id, const char* name, int versionHint = 1)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, versionHint }, name, false);
    }

    // The converter's parameters came with version 1.1.0, the follower's with 1.2.0, the
    // depth's anti-aliasing with 1.3.0, width and asymmetry with 1.4.0; hosts that track parameters by version (AU) learn
    // they are new.
    constexpr int converterVersion = 2;
    constexpr int followerVersion = 3;
    constexpr int depthAntialiasVersion = 4;
    constexpr int widthVersion = 5;

    std::unique_ptr<juce::AudioParameterFloat> makeWidthFloat (const char* id, const char* name,
                                                               juce::NormalisableRange<float> range)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, widthVersion }, name, range, 0.0f);
    }

    std::unique_ptr<juce::AudioParameterFloat> makeFollowerFloat (const char* id, const char* name,
                                                                  juce::NormalisableRange<float> range, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, followerVersion }, name, range, defaultValue);
    }

    /** A continuous range whose normalised value moves by equal ratios (a time from 0.1 to
        100 ms: each tenth of the knob's travel multiplies it alike). */
    juce::NormalisableRange<float> ratioRange (float minimum, float maximum)
    {
        juce::NormalisableRange<float> range { minimum, maximum,
                                               [] (float start, float end, float proportion)
                                               {
                                                   // To the hundredth, as shown: a value set (the default 150 ms,
                                                   // say) reads back as itself, not as the nearest value a float
                                                   // proportion can reach (150.000015).
                                                   return juce::jlimit (start, end, std::round (start * std::pow (end / start, proportion) * 100.0f) / 100.0f);
                                               },
                                               [] (float start, float end, float value) { return std::log (value / start) / std::log (end / start); },
                                               [] (float start, float end, float value) { return juce::jlimit (start, end, value); } };
        range.interval = 0.01f;
        return range;
    }

    /** A range of whole numbers whose normalised value moves by equal ratios: each step of
        the slider is the same musical interval. Whole, so that a value set (12000, say)
        reads back as itself, not as the nearest value a float proportion can reach. */
    juce::NormalisableRange<float> logarithmicRange (float minimum, float maximum)
    {
        juce::NormalisableRange<float> range { minimum, maximum,
                                               [] (float start, float end, float proportion) { return std::round (start * std::pow (end / start, proportion)); },
                                               [] (float start, float end, float value) { return std::log (value / start) / std::log (end / start); },
                                               [] (float start, float end, float value) { return juce::jlimit (start, end, value); } };
        // Says what the functions above make: whole steps (shown as the step in the
        // parameter list, an integer port in LV2). The functions still do all the mapping.
        range.interval = 1.0f;
        return range;
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout ParameterLayout::create()
{
    using namespace ParameterIDs;
    using namespace ChoiceTexts;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat (dryWet, "Dry/Wet", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f),
                // Declared with default 0, below the range: the range clamps it to its minimum 1.
                makeFloat (rate, "Rate", 1.0f, 200.0f, 1.0f, 0.5f, 0.0f),
                makeFloat (bits, "Bit quality", 1.0f, 24.0f, 0.01f, 0.5f, 24.0f),
                makeFloat (gainIn, "Gain In", -40.0f, 24.0f, 0.1f, 1.0f, 0.0f),
                makeFloat (gainOut, "Gain Out", -40.0f, 24.0f, 0.1f, 1.0f, 0.0f),
                makeFloat (quality, "Filter quality", 0.2f, 40.0f, 0.01f, 0.5f, 0.7f),
                makeFloat (frequency, "freq", 50.0f, 20000.0f, 1.0f, 0.3f, 1000.0f),
                makeSwitch (filterActive, "Filter active"),
                makeChoice (filterType, "filter type", filterTypes, 0),
                makeChoice (prePost, "pre / post", filterPositions, 0),
                makeFloat (rate1, "LFO BIT freq.", 0.01f, 20.0f, 0.01f, 0.5f, 1.0f),
                makeFloat (amount1, "Mod. BIT amount", 0.0f, 24.0f, 0.01f, 0.5f, 0.0f),
                makeChoice (waveform1, "Waveform BIT", waveforms, 0),
                makeFloat (rate2, "LFO RATE freq.", 0.01f, 20.0f, 0.01f, 0.5f, 1.0f),
                makeFloat (amount2, "Mod. RATE amount", 0.0f, 200.0f, 0.01f, 0.5f, 0.0f),
                makeChoice (waveform2, "Waveform RATE", waveforms, 0),
                makeFloat (rate3, "LFO FILTER freq.", 0.01f, 20.0f, 0.01f, 0.5f, 1.0f),
                makeFloat (amount3, "Mod. FILTER amount", 0.0f, 20000.0f, 0.01f, 0.5f, 0.0f),
                makeChoice (waveform3, "Waveform FILTER", waveforms, 0),
                makeSwitch (syncBit, "sync bit active"),
                makeSwitch (syncRate, "sync rate active"),
                makeSwitch (syncFilter, "sync filterFreq active"),
                makeChoice (syncBitSpeed, "time signature bit", noteValues, 2),
                makeChoice (syncRateSpeed, "time signature rate", noteValues, 2),
                makeChoice (syncFilterFreqSpeed, "time signature filterFreq", noteValues, 2));

    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { rateUnit, converterVersion }, "Rate unit", rateUnits, 0),
                std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { rateHz, converterVersion }, "Rate Hz",
                                                             logarithmicRange (50.0f, 48000.0f), 12000.0f,
                                                             // Whole hertz: seven decimals would say nothing.
                                                             juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                                                 [] (float value, int) { return juce::String (juce::roundToInt (value)); })),
                makeSwitch (antialias, "Anti-alias", converterVersion),
                std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { curve, converterVersion }, "Curve", curves, 0),
                makeSwitch (dither, "Dither", converterVersion),
                std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { jitter, converterVersion }, "Jitter",
                                                             juce::NormalisableRange<float> { 0.0f, 100.0f, 0.1f }, 0.0f));

    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { followSource, followerVersion }, "Follow source", followSources, 0),
                makeFollowerFloat (followAttack, "Follow attack", ratioRange (0.1f, 100.0f), 5.0f),
                makeFollowerFloat (followRelease, "Follow release", ratioRange (5.0f, 2000.0f), 150.0f),
                makeFollowerFloat (followBits, "Follow bits", { -24.0f, 24.0f, 0.01f }, 0.0f),
                makeFollowerFloat (followRate, "Follow hold", { -200.0f, 200.0f, 0.01f }, 0.0f),
                makeFollowerFloat (followCutoff, "Follow cutoff", { -20000.0f, 20000.0f, 0.01f }, 0.0f),
                makeFollowerFloat (followMix, "Follow dry/wet", { -1.0f, 1.0f, 0.01f }, 0.0f));

    layout.add (makeSwitch (antialiasDepth, "Anti-alias depth", depthAntialiasVersion));

    layout.add (makeWidthFloat (spread, "Stereo spread", { 0.0f, 100.0f, 0.1f }),
                makeWidthFloat (lfoPhase, "LFO stereo phase", { 0.0f, 180.0f, 0.1f }),
                makeWidthFloat (bias, "Bias", { -1.0f, 1.0f, 0.01f }));

    return layout;
}
