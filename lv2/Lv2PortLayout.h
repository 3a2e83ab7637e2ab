#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/**
    Where everything sits on the LV2 plugin's ports. The description files, the plugin and
    its UI all take the indexes and symbols from here.

    Ports, in index order: the two audio inputs and two outputs, the host's bypass switch
    ("enabled"), the atom input that brings the host's transport, then one control input
    per parameter in the parameter layout's order.
*/
struct Lv2PortLayout
{
    static constexpr uint32_t audioInLeft = 0;
    static constexpr uint32_t audioInRight = 1;
    static constexpr uint32_t audioOutLeft = 2;
    static constexpr uint32_t audioOutRight = 3;
    static constexpr uint32_t enabled = 4;
    static constexpr uint32_t control = 5;
    static constexpr uint32_t firstParameter = 6;

    /** The port of the parameter at this index of the layout. */
    static constexpr uint32_t portForParameter (int parameterIndex) { return firstParameter + (uint32_t) parameterIndex; }

    /** The parameter index of a port, or -1 if the port is not a parameter's. */
    static int parameterForPort (uint32_t port, int numParameters)
    {
        const auto index = (int64_t) port - (int64_t) firstParameter;
        return index >= 0 && index < numParameters ? (int) index : -1;
    }

    /** A parameter identifier as an LV2 port symbol, which may hold only letters, digits
        and underscores: every run of other characters becomes one underscore
        ("Gain In" -> "Gain_In", "pre / post" -> "pre_post"). */
    static juce::String symbolFor (const juce::String& parameterID);
};
