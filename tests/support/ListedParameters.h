#pragma once

// The parameters as `vozarezoza-render --list-params` prints them, read from the built
// renderer: what the manual, the man page and the renderer tell users they may type. Tests
// of every way a value comes in read their table from here, so it grows with the parameters.

#include "support/BoundedProcess.h"

#include <gtest/gtest.h>

#include <vector>

namespace test
{
    struct ListedParameter
    {
        juce::String id, name, kind, minimum, maximum, step, defaultValue;

        /** The minimum, maximum and default, as printed. */
        std::vector<std::pair<const char*, juce::String>> bounds() const
        {
            return { { "minimum", minimum }, { "maximum", maximum }, { "default", defaultValue } };
        }
    };

    inline std::vector<ListedParameter> listedParameters()
    {
        const auto result = runBounded ({ VOZ_RENDER_BINARY, "--list-params" }, 60, juce::ChildProcess::wantStdOut);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        std::vector<ListedParameter> listed;
        auto lines = juce::StringArray::fromLines (result.output.trimEnd());
        lines.remove (0);

        for (const auto& line : lines)
        {
            const auto columns = juce::StringArray::fromTokens (line, "\t", "");
            EXPECT_GE (columns.size(), 7) << line;

            if (columns.size() >= 7)
                listed.push_back ({ columns[0], columns[1], columns[2], columns[3], columns[4], columns[5], columns[6] });
        }

        EXPECT_GT (listed.size(), 25u) << "the table lists too few parameters: " << result.output;
        return listed;
    }
}
