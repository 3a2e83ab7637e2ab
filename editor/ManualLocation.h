#pragma once

#include <juce_core/juce_core.h>

/**
    Where the installed manual's first page is, seen from the program or plugin that asks.
    The packages put it beside what they install: share/doc/vozarezoza/manual under the
    prefix (Debian package, archive), manual/ in the program folder (Windows installer and
    zip), build/manual in a build tree.
*/
class ManualLocation
{
public:
    /** The manual of this installation, or a file that does not exist if there is none. */
    static juce::File find();

    /** The places to look, best first, for a program or plugin binary at the given path. */
    static juce::Array<juce::File> candidatesFor (const juce::File& binary);
};
