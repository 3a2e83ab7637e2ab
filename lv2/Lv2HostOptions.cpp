/*
 * Looks up host features by URI and picks a block length from the host's options. Option keys and
 * types are numeric IDs, so the URIs are first mapped through the host's own map. readInteger
 * decodes a value, then findBlockLength checks its range and prefers the maximum over the nominal
 * length. Missing lists or a missing map give an empty result.
 */
#include "lv2/Lv2HostOptions.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <cstdint>
#include <cstring>

namespace
{
    // The size alone picks the width: a value typed atom:Int with size 8 is read as 64 bits. Other
    // sizes give nothing.
    std::optional<int64_t> readInteger (const LV2_Options_Option& option, LV2_URID atomInt, LV2_URID atomLong)
    {
        if (option.value == nullptr || (option.type != atomInt && option.type != atomLong))
            return {};

        if (option.size == sizeof (int32_t))
        {
            int32_t value;
            // Copied rather than dereferenced, as the host's pointer need not be aligned for the
            // integer.
            std::memcpy (&value, option.value, sizeof (value));
            return value;
        }

        if (option.size == sizeof (int64_t))
        {
            int64_t value;
            std::memcpy (&value, option.value, sizeof (value));
            return value;
        }

        return {};
    }
}

const void* Lv2HostOptions::findFeature (const LV2_Feature* const* features, const char* uri)
{
    // The array ends with a null pointer. A feature present with null data looks the same to the
    // caller as an absent one.
    if (features != nullptr && uri != nullptr)
        for (auto* feature = features; *feature != nullptr; ++feature)
            if ((*feature)->URI != nullptr && std::strcmp ((*feature)->URI, uri) == 0)
                return (*feature)->data;

    return nullptr;
}

std::optional<int> Lv2HostOptions::findBlockLength (const LV2_Options_Option* options, const LV2_URID_Map* map)
{
    if (options == nullptr || map == nullptr || map->map == nullptr)
        return {};

    const auto atomInt = map->map (map->handle, LV2_ATOM__Int);
    const auto atomLong = map->map (map->handle, LV2_ATOM__Long);
    const auto maxKey = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const auto nominalKey = map->map (map->handle, LV2_BUF_SIZE__nominalBlockLength);

    std::optional<int> maxLength, nominalLength;

    // The list ends at an entry with both key 0 and a null value.
    for (auto* option = options; option->key != 0 || option->value != nullptr; ++option)
    {
        if (option->context != LV2_OPTIONS_INSTANCE || (option->key != maxKey && option->key != nominalKey))
            continue;

        const auto value = readInteger (*option, atomInt, atomLong);

        // Checked while still 64 bits wide, so the cast to int cannot truncate. 65536 is accepted,
        // 65537 skipped; a maximum of 0 beside a nominal 512 gives 512.
        if (! value || *value <= 0 || *value > largestUsableBlockLength)
            continue;

        (option->key == maxKey ? maxLength : nominalLength) = (int) *value;
    }

    return maxLength ? maxLength : nominalLength;
}
