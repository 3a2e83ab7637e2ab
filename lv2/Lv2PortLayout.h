#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/**
    Where everything sits on the LV2 plugins' ports. The description files, the plugins and
    their UI all take the indexes and symbols from here.

    Ports, in index order: the two audio inputs and two outputs, the host's bypass switch
    ("enabled"), the atom input that brings the host's transport, then one control input
    per parameter in the parameter layout's order. The plugin with a sidechain has its two
    sidechain inputs after the ports of the parameters it was first released with, and the
    ports of later parameters after them. Ports are only ever added at the end, so an index,
    once given, keeps its meaning.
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

    /** In the plugin with a sidechain: the parameters whose ports come before the sidechain's. */
    static constexpr int parametersBeforeSidechain = 38;
    static constexpr uint32_t sidechainLeft = firstParameter + (uint32_t) parametersBeforeSidechain;
    static constexpr uint32_t sidechainRight = sidechainLeft + 1;

    /** The port of the parameter at this index of the layout. */
    static constexpr uint32_t portForParameter (int parameterIndex, bool withSidechain = false)
    {
        return firstParameter + (uint32_t) parameterIndex + (withSidechain && parameterIndex >= parametersBeforeSidechain ? 2u : 0u);
    }

    /** The parameter index of a port, or -1 if the port is not a parameter's. */
    static int parameterForPort (uint32_t port, int numParameters, bool withSidechain = false)
    {
        if (withSidechain && (port == sidechainLeft || port == sidechainRight))
            return -1;

        const auto index = (int64_t) port - (int64_t) firstParameter - (withSidechain && port > sidechainRight ? 2 : 0);
        return index >= 0 && index < numParameters ? (int) index : -1;
    }

    /** A parameter identifier as an LV2 port symbol, which may hold only letters, digits
        and underscores: every run of other characters becomes one underscore
        ("Gain In" -> "Gain_In", "pre / post" -> "pre_post"). */
    static juce::String symbolFor (const juce::String& parameterID);
};
