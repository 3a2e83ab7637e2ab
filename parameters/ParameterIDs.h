#pragma once

/**
    The identifiers of the parameters. They are written into every saved state and
    matched exactly (case, spaces and punctuation included), so they never change.
*/
namespace ParameterIDs
{
    inline constexpr const char* dryWet              = "drywet";
    inline constexpr const char* rate                = "Rate";
    inline constexpr const char* bits                = "bits";
    inline constexpr const char* gainIn              = "Gain In";
    inline constexpr const char* gainOut             = "Gain Out";
    inline constexpr const char* quality             = "quality";
    inline constexpr const char* frequency           = "frequency";
    inline constexpr const char* filterActive        = "filter_active";
    inline constexpr const char* filterType          = "filter type";
    inline constexpr const char* prePost             = "pre / post";
    inline constexpr const char* rate1               = "rate1";
    inline constexpr const char* amount1             = "amount1";
    inline constexpr const char* waveform1           = "waveform1";
    inline constexpr const char* rate2               = "rate2";
    inline constexpr const char* amount2             = "amount2";
    inline constexpr const char* waveform2           = "waveform2";
    inline constexpr const char* rate3               = "rate3";
    inline constexpr const char* amount3             = "amount3";
    inline constexpr const char* waveform3           = "waveform3";
    inline constexpr const char* syncBit             = "sync bit";
    inline constexpr const char* syncRate            = "sync rate";
    inline constexpr const char* syncFilter          = "sync filter";
    inline constexpr const char* syncBitSpeed        = "sync bit speed";
    inline constexpr const char* syncRateSpeed       = "sync rate speed";
    inline constexpr const char* syncFilterFreqSpeed = "sync filterFreq speed";

    // The converter section, added in 1.1.0; states saved before lack them and load with
    // their defaults, which leave the sound as it was.
    inline constexpr const char* rateUnit            = "rate_unit";
    inline constexpr const char* rateHz              = "rate_hz";
    inline constexpr const char* antialias           = "antialias";
    inline constexpr const char* curve               = "curve";
    inline constexpr const char* dither              = "dither";
    inline constexpr const char* jitter              = "jitter";

    // The envelope follower, added in 1.2.0; states saved before lack them and load with
    // their defaults, which leave the sound as it was.
    inline constexpr const char* followSource        = "follow_source";
    inline constexpr const char* followAttack        = "follow_attack";
    inline constexpr const char* followRelease       = "follow_release";
    inline constexpr const char* followBits          = "follow_bits";
    inline constexpr const char* followRate          = "follow_rate";
    inline constexpr const char* followCutoff        = "follow_cutoff";
    inline constexpr const char* followMix           = "follow_mix";

    // Anti-aliasing of the bit depth, added in 1.3.0; off in states saved before.
    inline constexpr const char* antialiasDepth      = "antialias_depth";

    // Width and asymmetry, added in 1.4.0; at their defaults (0) the sound is as it was.
    inline constexpr const char* spread              = "spread";
    inline constexpr const char* lfoPhase            = "lfo_phase";
    inline constexpr const char* bias                = "bias";
}
