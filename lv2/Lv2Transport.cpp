/*
 * Turns the host's time:Position events into a tempo, a speed and a position in quarter notes, and
 * estimates that position between two events. The constructor maps the URIs once, so the per-block
 * calls compare plain numbers. readEvents picks the position objects out of a sequence and hands
 * them to readPosition, which overwrites the values an object carries and keeps the others. For a
 * block, readEvents comes first, getPosition then gives the block's start, and advance follows
 * once the samples are processed.
 */
#include "lv2/Lv2Transport.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <cmath>
#include <optional>

Lv2Transport::Lv2Transport (const LV2_URID_Map* map)
{
    if (map == nullptr || map->map == nullptr)
        return;

    const auto urid = [map] (const char* uri) { return map->map (map->handle, uri); };
    // These fill Urids by position, in the order its members are declared. They share one type, so
    // a swapped pair would still compile and be read as the wrong key.
    urids = { urid (LV2_ATOM__Object), urid (LV2_ATOM__Blank), urid (LV2_ATOM__Sequence),
              urid (LV2_ATOM__Float), urid (LV2_ATOM__Double), urid (LV2_ATOM__Int), urid (LV2_ATOM__Long),
              urid (LV2_TIME__Position), urid (LV2_TIME__bar), urid (LV2_TIME__barBeat), urid (LV2_TIME__beat),
              urid (LV2_TIME__beatUnit), urid (LV2_TIME__beatsPerBar), urid (LV2_TIME__beatsPerMinute), urid (LV2_TIME__speed) };
}

void Lv2Transport::readEvents (const LV2_Atom_Sequence* events) noexcept
{
    // Without a map the URIDs keep their 0, which LV2 gives to no URI, and reading stops here.
    if (events == nullptr || urids.position == 0 || events->atom.type != urids.atomSequence)
        return;

    LV2_ATOM_SEQUENCE_FOREACH (events, event)
    {
        const auto type = event->body.type;

        if (type == urids.atomObject || type == urids.atomBlank)
        {
            const auto& object = *reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object.body.otype == urids.position)
                readPosition (object);
        }
    }
}

void Lv2Transport::readPosition (const LV2_Atom_Object& object) noexcept
{
    const LV2_Atom *bar = nullptr, *barBeat = nullptr, *beat = nullptr, *beatUnit = nullptr,
                   *beatsPerBar = nullptr, *beatsPerMinute = nullptr, *newSpeed = nullptr;

    // A key the object lacks leaves its pointer null, and number() then returns nothing. The 0
    // ends the list.
    lv2_atom_object_get (&object, urids.bar, &bar, urids.barBeat, &barBeat, urids.beat, &beat,
                         urids.beatUnit, &beatUnit, urids.beatsPerBar, &beatsPerBar,
                         urids.beatsPerMinute, &beatsPerMinute, urids.speed, &newSpeed, 0);

    // Hosts send these as floats, doubles or integers of either size.
    const auto number = [this] (const LV2_Atom* atom) -> std::optional<double> {
        if (atom == nullptr)
            return {};

        const void* body = atom + 1;
        double value = 0.0;

        if (atom->type == urids.atomFloat && atom->size >= sizeof (float))
            value = *static_cast<const float*> (body);
        else if (atom->type == urids.atomDouble && atom->size >= sizeof (double))
            value = *static_cast<const double*> (body);
        else if (atom->type == urids.atomInt && atom->size >= sizeof (int32_t))
            value = *static_cast<const int32_t*> (body);
        else if (atom->type == urids.atomLong && atom->size >= sizeof (int64_t))
            value = (double) *static_cast<const int64_t*> (body);
        else
            return {};

        // NaN and infinity count as absent: once in ppqPosition, they would survive each advance.
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    };

    if (const auto value = number (beatsPerMinute); value && *value > 0.0)
        bpm = *value;

    if (const auto value = number (newSpeed))
        speed = *value;

    // Positions count beats of the host's beat unit; the processor counts quarter notes.
    const auto unit = number (beatUnit).value_or (4.0);
    // With a beat unit of 8 a beat is 4 / 8 = 0.5 quarters, so bar 2, beat 3 of a 6/8 bar gives (2
    // * 6 + 3) * 0.5 = 7.5.
    const auto quartersPerBeat = unit > 0.0 ? 4.0 / unit : 1.0;

    if (const auto value = number (beat))
        ppqPosition = *value * quartersPerBeat;
    else if (const auto barIndex = number (bar), beatInBar = number (barBeat), perBar = number (beatsPerBar); barIndex && beatInBar && perBar)
        ppqPosition = (*barIndex * *perBar + *beatInBar) * quartersPerBeat;

    // Set even when the object held no position; ppqPosition then keeps its last or initial value.
    hasPosition = true;
}

void Lv2Transport::advance (int numSamples, double sampleRate) noexcept
{
    // At speed 1, 120 bpm and 48000 Hz, 480 samples add 480 / 48000 * 120 / 60 = 0.02 quarter
    // notes. A negative speed moves the position back.
    if (hasPosition && speed != 0.0 && sampleRate > 0.0)
        ppqPosition += speed * (double) numSamples / sampleRate * bpm / 60.0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Lv2Transport::getPosition() const
{
    if (! hasPosition)
        return {};

    PositionInfo info;
    info.setBpm (bpm);
    info.setIsPlaying (speed != 0.0);
    info.setPpqPosition (ppqPosition);
    return info;
}
