/*
 * Keeps one constant table of sparse patches and turns an entry, picked by its position, into
 * parameter values or a whole saved state. Control usually starts from a name, which is looked up
 * to give the position; a name that misses can be ranked against the table for suggestions
 * instead. A single method merges an entry with the parameter defaults, and both the normalised
 * reading and the state blob are built on it, so they agree on each value. Position is the handle
 * throughout, so inserting or reordering entries changes what an existing number means.
 */
#include "state/FactoryPresets.h"

#include "state/StateBlob.h"

#include <algorithm>

// The table is a function-local static: the first call builds it, which the language makes safe
// when threads race, and later calls return the same object. References and the name pointers
// taken from it therefore stay valid while the program runs. An entry lists just what differs from
// the defaults, so "Default", at position 0, has an empty list.
const std::vector<FactoryPresets::Preset>& FactoryPresets::bank()
{
    // Values in each parameter's own units: choices by index (waveforms 0 sine, 1 triangle,
    // 2 saw up, 3 saw down, 4 S&H; note values 0 = 1/1, 1 = 1/2, 2 = 1/4, 3 = 1/8, 4 = 1/16,
    // 5 = 3/2, 6 = 3/4, 7 = 3/8, 8 = 3/16; filter 0 low, 1 high, 2 band), switches 0 or 1.
    // Output gains keep every preset near the default patch's level, and never more than
    // 3 dB above it (pink noise at -18 dBFS; the test prints each level).
    static const std::vector<Preset> presets {
        { "Default", "Default", {} },

        { "Subtle", "Gentle Grit", { { "bits", 14.0f }, { "drywet", 0.35f } } },
        { "Subtle", "Warm 12-bit", { { "bits", 12.0f }, { "Rate", 2.0f }, { "filter_active", 1.0f }, { "pre / post", 1.0f },
                                     { "frequency", 9000.0f }, { "drywet", 0.7f } } },
        { "Subtle", "Tape-ish", { { "bits", 13.0f }, { "filter_active", 1.0f }, { "pre / post", 1.0f }, { "frequency", 6000.0f },
                                  { "quality", 0.5f }, { "amount3", 400.0f }, { "rate3", 0.3f }, { "drywet", 0.6f } } },

        { "Lo-Fi", "8-bit Console", { { "bits", 8.0f }, { "Rate", 4.0f }, { "drywet", 1.0f }, { "Gain Out", 2.0f } } },
        { "Lo-Fi", "4-bit", { { "bits", 4.0f }, { "drywet", 1.0f }, { "Gain Out", 2.0f } } },
        { "Lo-Fi", "Telephone", { { "bits", 10.0f }, { "Rate", 3.0f }, { "filter_active", 1.0f }, { "filter type", 2.0f },
                                  { "pre / post", 1.0f }, { "frequency", 1500.0f }, { "quality", 1.2f }, { "drywet", 1.0f },
                                  { "Gain Out", 9.0f } } },
        { "Lo-Fi", "AM Radio", { { "bits", 9.0f }, { "Rate", 2.0f }, { "filter_active", 1.0f }, { "filter type", 2.0f },
                                 { "frequency", 1100.0f }, { "quality", 0.9f }, { "amount3", 250.0f }, { "rate3", 5.0f },
                                 { "drywet", 1.0f }, { "Gain Out", 11.0f } } },
        { "Lo-Fi", "12 kHz Sampler", { { "bits", 12.0f }, { "Rate", 4.0f }, { "filter_active", 1.0f }, { "pre / post", 1.0f },
                                       { "frequency", 5000.0f }, { "drywet", 1.0f }, { "Gain Out", 2.0f } } },

        { "Rhythmic", "Hold Steps 1/8", { { "sync rate", 1.0f }, { "sync rate speed", 3.0f }, { "amount2", 30.0f },
                                          { "waveform2", 2.0f }, { "bits", 8.0f }, { "drywet", 1.0f }, { "Gain Out", 2.0f } } },
        { "Rhythmic", "Filter Sweep 1/16", { { "filter_active", 1.0f }, { "frequency", 400.0f }, { "quality", 6.0f },
                                             { "sync filter", 1.0f }, { "sync filterFreq speed", 4.0f }, { "amount3", 5000.0f },
                                             { "waveform3", 3.0f }, { "bits", 10.0f }, { "drywet", 1.0f } } },
        { "Rhythmic", "Dotted Crush 3/8", { { "sync bit", 1.0f }, { "sync bit speed", 7.0f }, { "amount1", 12.0f },
                                            { "waveform1", 1.0f }, { "bits", 3.0f }, { "drywet", 1.0f }, { "Gain Out", 2.0f } } },
        { "Rhythmic", "Random Hold 1/4", { { "sync rate", 1.0f }, { "sync rate speed", 2.0f }, { "waveform2", 4.0f },
                                           { "amount2", 60.0f }, { "Rate", 2.0f }, { "drywet", 0.9f } } },

        { "Motion", "Slow Depth Drift", { { "amount1", 10.0f }, { "rate1", 0.15f }, { "bits", 5.0f }, { "drywet", 0.8f } } },
        { "Motion", "S&H Hold", { { "waveform2", 4.0f }, { "rate2", 6.0f }, { "amount2", 40.0f }, { "bits", 10.0f },
                                  { "drywet", 1.0f }, { "Gain Out", 2.0f } } },
        { "Motion", "Wah Crush", { { "filter_active", 1.0f }, { "filter type", 2.0f }, { "frequency", 600.0f },
                                   { "quality", 4.0f }, { "amount3", 2500.0f }, { "rate3", 1.2f }, { "waveform3", 1.0f },
                                   { "bits", 7.0f }, { "drywet", 1.0f }, { "Gain Out", 4.0f } } },
        { "Motion", "Breathing", { { "amount1", 6.0f }, { "rate1", 0.5f }, { "waveform1", 1.0f }, { "amount2", 8.0f },
                                   { "rate2", 0.3f }, { "bits", 9.0f }, { "drywet", 0.7f } } },

        { "Extreme", "1-bit", { { "bits", 1.0f }, { "drywet", 1.0f } } },
        { "Extreme", "Q 40 Screamer", { { "filter_active", 1.0f }, { "filter type", 2.0f }, { "quality", 40.0f },
                                        { "frequency", 1800.0f }, { "amount3", 1500.0f }, { "rate3", 0.7f }, { "bits", 5.0f },
                                        { "Gain In", -6.0f }, { "Gain Out", -3.0f }, { "drywet", 1.0f } } },
        { "Extreme", "Shredder", { { "bits", 2.0f }, { "Rate", 20.0f }, { "waveform2", 4.0f }, { "amount2", 100.0f },
                                   { "rate2", 12.0f }, { "drywet", 1.0f }, { "Gain Out", -2.0f } } },
        { "Extreme", "Everything at Maximum", { { "bits", 24.0f }, { "Rate", 200.0f }, { "amount1", 24.0f }, { "rate1", 20.0f },
                                                { "amount2", 200.0f }, { "rate2", 20.0f }, { "filter_active", 1.0f },
                                                { "quality", 40.0f }, { "frequency", 20000.0f }, { "amount3", 20000.0f },
                                                { "rate3", 20.0f }, { "drywet", 1.0f }, { "Gain Out", -3.0f } } },

        // The converter section (rate_unit 1 = Hz; curve 1 = µ-law, 2 = A-law). These stay
        // within 3 dB of the default patch's level either way.
        { "Converter", "Vintage 26 kHz 12-bit", { { "rate_unit", 1.0f }, { "rate_hz", 26000.0f }, { "antialias", 1.0f },
                                                  { "bits", 12.0f }, { "jitter", 3.0f }, { "drywet", 1.0f },
                                                  { "Gain Out", 3.0f } } },
        { "Converter", "Telephone Codec", { { "rate_unit", 1.0f }, { "rate_hz", 8000.0f }, { "antialias", 1.0f },
                                            { "curve", 1.0f }, { "bits", 7.0f }, { "filter_active", 1.0f },
                                            { "filter type", 1.0f }, { "frequency", 300.0f }, { "drywet", 1.0f },
                                            { "Gain Out", 9.0f } } },
        { "Converter", "Dithered 8-bit", { { "bits", 8.0f }, { "dither", 1.0f }, { "Rate", 2.0f }, { "antialias", 1.0f },
                                           { "drywet", 1.0f }, { "Gain Out", 3.0f } } },
        { "Converter", "Loose Clock 11 kHz", { { "rate_unit", 1.0f }, { "rate_hz", 11025.0f }, { "jitter", 35.0f },
                                               { "curve", 2.0f }, { "bits", 9.0f }, { "drywet", 1.0f },
                                               { "Gain Out", 3.0f } } },

        // The envelope follower (follow_source 0 = the input, 1 = the sidechain).
        { "Follower", "Crush on Loud Notes", { { "bits", 20.0f }, { "follow_bits", -14.0f }, { "follow_attack", 2.0f },
                                               { "follow_release", 100.0f }, { "drywet", 1.0f }, { "Gain Out", 2.0f } } },
        { "Follower", "Ducked by the Sidechain", { { "bits", 5.0f }, { "Rate", 4.0f }, { "follow_source", 1.0f },
                                                   { "follow_mix", -0.9f }, { "follow_attack", 1.5f },
                                                   { "follow_release", 200.0f }, { "drywet", 1.0f }, { "Gain Out", 2.0f } } },
        { "Follower", "Slower Clock When Louder", { { "bits", 12.0f }, { "Rate", 2.0f }, { "follow_rate", 24.0f },
                                                    { "follow_attack", 2.0f }, { "follow_release", 260.0f },
                                                    { "drywet", 1.0f }, { "Gain Out", 2.0f } } },

        // The bit depth's anti-aliasing: the steps without the tones that fold back. Last, so
        // that the programs before keep their numbers.
        { "Clean", "Clean 8-bit", { { "bits", 8.0f }, { "antialias_depth", 1.0f }, { "drywet", 1.0f }, { "Gain Out", 2.0f } } },

        // Width and asymmetry, after it: a crushed mix that stays wide, and even harmonics.
        { "Width", "Wide Crushed Bus", { { "bits", 9.0f }, { "Rate", 6.0f }, { "spread", 100.0f }, { "lfo_phase", 90.0f },
                                         { "amount2", 4.0f }, { "rate2", 0.3f }, { "drywet", 0.7f }, { "Gain Out", 1.0f } } },
        { "Width", "Warm Grit", { { "bits", 5.0f }, { "bias", 0.8f }, { "Rate", 2.0f }, { "filter_active", 1.0f },
                                  { "frequency", 6000.0f }, { "pre / post", 1.0f }, { "drywet", 0.8f }, { "Gain Out", 1.5f } } },
    };

    return presets;
}

// Compares names only, not categories, and stops at the first match, so of two entries with one
// name the later could not be reached. "4-BIT" gives 5, for instance. Check for -1 before passing
// the result to valueOf(), which does not limit its index.
int FactoryPresets::indexOf (const juce::String& name)
{
    const auto& presets = bank();

    for (size_t i = 0; i < presets.size(); ++i)
        if (name.equalsIgnoreCase (presets[i].name))
            return (int) i;

    return -1;
}

// Ranks the whole bank by distance and takes the front of the list. There is no cut-off, so even a
// name resembling nothing gets suggestions. For "4bit", "4-bit" comes first at distance 1 (one
// insertion) and "1-bit" second at 2.
juce::StringArray FactoryPresets::closestNames (const juce::String& name, int maximum)
{
    // Edit distance over lower-case letters: a typo or a missing word still finds its preset.
    const auto distance = [] (const juce::String& a, const juce::String& b)
    {
        // Two rows of the distance table are enough, since a cell needs only its left, upper and
        // upper-left neighbours. Cell j stands for the first j letters of b, and the extra cell
        // for the empty prefix.
        std::vector<int> previous ((size_t) b.length() + 1), current (previous.size());

        // Row 0: turning an empty text into the first j letters of b takes j insertions. If a is
        // empty the main loop never runs and this row already holds the answer, b's length.
        for (size_t j = 0; j < previous.size(); ++j)
            previous[j] = (int) j;

        for (int i = 1; i <= a.length(); ++i)
        {
            // Reducing i letters of a to nothing takes i deletions. It has to be set in every row,
            // because after the swap this cell still holds a number from two rows back.
            current[0] = i;

            // The three candidates are dropping a letter of a, inserting a letter of b, and going
            // on diagonally, which is free when the letters match and costs 1 for a substitution.
            for (int j = 1; j <= b.length(); ++j)
                current[(size_t) j] = std::min ({ previous[(size_t) j] + 1, current[(size_t) j - 1] + 1,
                                                  previous[(size_t) j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1) });

            // The finished row becomes the one above for the next letter; the old one is
            // overwritten in full, so nothing is allocated per row.
            std::swap (previous, current);
        }

        // After the last swap the finished row is in previous, not in current.
        return previous.back();
    };

    std::vector<std::pair<int, juce::String>> ranked;

    // Both sides are lowered for the comparison, so case costs nothing, but the name is stored as
    // the bank spells it.
    for (const auto& preset : bank())
        ranked.emplace_back (distance (name.toLowerCase(), juce::String (preset.name).toLowerCase()), preset.name);

    // Only distances are compared, and the stable sort leaves equal ones in bank order, so the
    // same input gives the same suggestions.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray names;

    // Stops at whichever ends first, the bank or the requested number; a maximum of zero or less
    // gives an empty list.
    for (size_t i = 0; i < ranked.size() && names.size() < maximum; ++i)
        names.add (ranked[i].second);

    return names;
}

// The index must lie within the bank, as it is used unchecked; stateBlob() limits its own before
// calling here. With index 5 ("4-bit"), the parameter "bits" gives 4, while "Rate", which that
// entry does not set, gives its default.
float FactoryPresets::valueOf (int index, const juce::RangedAudioParameter& parameter)
{
    auto normalised = parameter.getDefaultValue();

    // Identifiers are matched exactly, letter case and spaces included ("Rate", "pre / post"). An
    // identifier that belongs to no parameter is passed over silently, and if one were listed
    // twice the last would win.
    for (const auto& [id, value] : bank()[(size_t) index].values)
        if (parameter.getParameterID() == id)
            normalised = parameter.convertTo0to1 (value);

    // The trip through the normalised range makes the parameter snap the number to a value it can
    // hold, so a table entry outside the range or between steps comes back as a legal setting.
    return parameter.convertFrom0to1 (normalised);
}

float FactoryPresets::normalisedValueOf (int index, const juce::RangedAudioParameter& parameter)
{
    // Starts from the already snapped value, so a comparison with what the parameter reports is
    // not upset by rounding to a step.
    return parameter.convertTo0to1 (valueOf (index, parameter));
}

juce::MemoryBlock FactoryPresets::stateBlob (int index, juce::AudioProcessorValueTreeState& parameters)
{
    // An index out of range is pulled to the nearest end: -1 gives "Default", and one past the end
    // gives the last preset.
    index = juce::jlimit (0, (int) bank().size() - 1, index);

    // The tree as the processor keeps it, every value at the default or the preset's.
    auto state = parameters.copyState();

    // Every parameter is written, not just those the preset names; otherwise the copied tree would
    // carry the user's current settings into the blob. The live parameters stay untouched, since
    // copyState() returns a separate tree.
    for (auto* parameter : parameters.processor.getParameters())
    {
        // The cast is unchecked: each parameter of the processor has to be a RangedAudioParameter.
        const auto& ranged = *static_cast<juce::RangedAudioParameter*> (parameter);
        // The child returned is a handle to the node inside state, so setting the property on this
        // temporary changes the tree itself. The tree keeps values in the parameter's own units,
        // hence valueOf() and not the normalised form. The null argument means no undo step is
        // recorded.
        state.getChildWithProperty ("id", ranged.getParameterID()).setProperty ("value", valueOf (index, ranged), nullptr);
    }

    return StateBlob::fromState (state, parameters);
}
