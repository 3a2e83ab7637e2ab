#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

/**
    The host's transport as the processor's play head: tempo, whether it rolls and where,
    taken from the time:Position objects a host sends on the plugin's atom input, and moved
    on by the samples processed between two of them.

    Without a host transport (no atom input connected, or a host that sends none) it
    reports nothing, and the processor uses its own fallbacks, as in a host without one.
*/
class Lv2Transport : public juce::AudioPlayHead
{
public:
    /** Maps the URIs it reads; with no map it never reads anything. */
    explicit Lv2Transport (const LV2_URID_Map* map);

    /** Takes the position objects of one run's event sequence (null: nothing to read). */
    void readEvents (const LV2_Atom_Sequence* events) noexcept;

    /** Moves the position on by the samples just processed, if the transport rolls. */
    void advance (int numSamples, double sampleRate) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    void readPosition (const LV2_Atom_Object& object) noexcept;

    struct Urids
    {
        LV2_URID atomObject = 0, atomBlank = 0, atomSequence = 0, atomFloat = 0, atomDouble = 0, atomInt = 0, atomLong = 0;
        LV2_URID position = 0, bar = 0, barBeat = 0, beat = 0, beatUnit = 0, beatsPerBar = 0, beatsPerMinute = 0, speed = 0;
    };

    Urids urids;
    bool hasPosition = false;
    double bpm = 120.0;
    double ppqPosition = 0.0;
    double speed = 0.0;
};
