#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <optional>

/**
    Reads what the plugin needs from the features and options a host passes at
    instantiation, without trusting their form: hosts differ in the integer size they use for block lengths
    (some type them atom:Int but send 8 bytes), and many pass no options at all.
*/
class Lv2HostOptions
{
public:
    /** The longest block the host will run: its maximum block length, else its nominal
        one; nothing if neither is given in a usable form. Values of atom:Int or atom:Long
        type are read whether they are 4 or 8 bytes long; non-positive or absurd lengths
        are not used. */
    static std::optional<int> findBlockLength (const LV2_Options_Option* options, const LV2_URID_Map* map);

    /** The data of the host feature with this URI, or null if the host does not offer it. */
    static const void* findFeature (const LV2_Feature* const* features, const char* uri);

    /** The largest block length taken from a host; beyond it the plugin works in pieces. */
    static constexpr int largestUsableBlockLength = 1 << 16;
};
