#pragma once

// The components inside a component, at every depth: the editor's controls stand in pages of
// its strip as well as on the editor itself.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace test
{
    /** Every component inside parent, depth first, each before its own children. */
    inline std::vector<juce::Component*> descendants (juce::Component& parent)
    {
        std::vector<juce::Component*> found;

        for (auto* child : parent.getChildren())
        {
            found.push_back (child);
            const auto inside = descendants (*child);
            found.insert (found.end(), inside.begin(), inside.end());
        }

        return found;
    }

    /** The first component inside parent with that name, or null. */
    inline juce::Component* findNamed (juce::Component& parent, const juce::String& name)
    {
        for (auto* c : descendants (parent))
            if (c->getName() == name)
                return c;

        return nullptr;
    }
}
