/*
 * Turns a parameter identifier into the sentence that explains the parameter to a user. One
 * constant table pairs the identifiers from ParameterIDs with their texts, and a lookup walks it
 * from the top until one matches. Nothing here reads the parameters themselves, so the ranges and
 * units in the texts are hand-written copies of what ParameterLayout declares.
 */
#include "parameters/ParameterDescriptions.h"

#include "parameters/ParameterIDs.h"

#include <utility>

// Needs no processor or parameter tree and changes nothing, so calls may come in any order. Each
// call builds a new string from the table's text, which the caller then owns.
juce::String ParameterDescriptions::of (const juce::String& parameterID)
{
    namespace ID = ParameterIDs;

    // When a range changes in ParameterLayout, its text here has to change with it: the cutoff
    // LFO's amount, declared there as 0 to 20000, reads "0 to 20 kHz" here. Keep the texts plain
    // ASCII, because juce::String expects that of a bare char pointer; other characters need
    // CharPointer_UTF8, as the curve names in ChoiceTexts do.
    static const std::pair<const char*, const char*> descriptions[] {
        { ID::gainIn, "Input gain, -40 to +24 dB" },
        { ID::gainOut, "Output gain, -40 to +24 dB" },
        { ID::rate, "Hold each value for 1 to 200 samples" },
        { ID::bits, "Bit depth of the crusher, 1 to 24 bits" },
        { ID::dryWet, "Share of the crushed signal, 0 (dry) to 1 (wet)" },
        { ID::filterActive, "Switches the filter on or off" },
        { ID::prePost, "Filter before (PRE) or after (POST) the crusher" },
        { ID::filterType, "Filter type: low-pass, high-pass or band-pass" },
        { ID::frequency, "Cutoff of the filter, 50 Hz to 20 kHz" },
        { ID::quality, "Resonance of the filter, 0.2 to 40" },
        { ID::rate3, "Speed of the LFO on the filter cutoff, 0.01 to 20 Hz" },
        { ID::amount3, "How far the LFO raises the filter cutoff, 0 to 20 kHz" },
        { ID::waveform3, "Waveform of the LFO on the filter cutoff" },
        { ID::syncFilter, "Locks the filter cutoff LFO to the host tempo" },
        { ID::syncFilterFreqSpeed, "Length of one cycle of the filter cutoff LFO when locked, in notes" },
        { ID::rate2, "Speed of the LFO on the hold length, 0.01 to 20 Hz" },
        { ID::amount2, "How many samples the LFO adds to the hold length, 0 to 200" },
        { ID::waveform2, "Waveform of the LFO on the hold length" },
        { ID::syncRate, "Locks the hold length LFO to the host tempo" },
        { ID::syncRateSpeed, "Length of one cycle of the hold length LFO when locked, in notes" },
        { ID::rate1, "Speed of the LFO on the bit depth, 0.01 to 20 Hz" },
        { ID::amount1, "How many bits the LFO adds to the bit depth, 0 to 24" },
        { ID::waveform1, "Waveform of the LFO on the bit depth" },
        { ID::syncBit, "Locks the bit depth LFO to the host tempo" },
        { ID::syncBitSpeed, "Length of one cycle of the bit depth LFO when locked, in notes" },
        { ID::rateUnit, "Count the hold in samples (Rate) or set the sample rate in Hz (Rate Hz)" },
        { ID::rateHz, "Sample rate of the converter in Hz mode, 50 Hz to 48 kHz, the same at every host rate" },
        { ID::antialias, "Filters out what would fold back, and smooths the held steps" },
        { ID::curve, "Spacing of the quantiser's steps: even (linear), or finer near zero, as telephone codecs space them" },
        { ID::dither, "Adds triangular noise of one step before quantising: no distortion, a little hiss" },
        { ID::jitter, "Random variation of each hold's length, 0 to 100 %" },
        { ID::followSource, "What the follower listens to: the input after its gain, or the sidechain" },
        { ID::followAttack, "How fast the follower rises to a louder level, 0.1 to 100 ms" },
        { ID::followRelease, "How fast the follower falls back when it gets quieter, 5 to 2000 ms" },
        { ID::followBits, "Bits the follower adds to the bit depth at full level, -24 to +24 (negative: louder means fewer bits)" },
        { ID::followRate, "Samples the follower adds to the hold length at full level, -200 to +200" },
        { ID::followCutoff, "Hertz the follower adds to the filter cutoff at full level, -20 to +20 kHz" },
        { ID::followMix, "What the follower adds to Dry/Wet at full level, -1 to +1" },
        { ID::antialiasDepth, "Smooths the quantiser's steps so that the bit depth's harmonics do not fold back" },
        { ID::spread, "Makes the right channel's hold longer than the left's, by up to half at 100 %: a wider crush" },
        { ID::lfoPhase, "How far the right channel's LFOs run ahead of the left's, 0 to 180 degrees" },
        { ID::bias, "Bits the positive half gains and the negative half loses, -1 to +1: uneven steps, even harmonics" },
    };

    // Compares the characters, not the pointers, and case counts: "Rate" finds the hold length,
    // while "rate" matches no row. The first match wins, so a second row with the same identifier
    // would never be reached.
    for (const auto& [id, description] : descriptions)
        if (parameterID == id)
            return description;

    // A missing row raises no error, so a parameter added to the layout needs its own row above or
    // its description stays blank.
    return {};
}
