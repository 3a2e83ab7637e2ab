#pragma once

// Runs a program from a test and waits for it, but never longer than a limit: a program
// that hangs is killed, together with whatever it started, and the failure names it, so
// that a hang costs minutes and says what hung instead of eating the whole CI run.

#include <juce_core/juce_core.h>

#include <chrono>
#include <future>
#include <iostream>
#include <thread>

namespace test
{
    struct ProcessResult
    {
        int exitCode = -1;
        juce::String output;
        bool timedOut = false;
    };

    inline ProcessResult runBounded (const juce::StringArray& command, int limitSeconds,
                                     int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
    {
        const auto described = command.joinIntoString (" ");
        auto toStart = command;

       #if ! JUCE_WINDOWS
        // timeout(1) runs the program in a process group of its own and, past the limit,
        // signals the whole group (KILL ten seconds after TERM): also the children that
        // would otherwise keep the output pipe open, and the read below waiting.
        toStart.insert (0, juce::String (limitSeconds));
        toStart.insert (0, "--kill-after=10");
        toStart.insert (0, "timeout");
       #endif

        juce::ChildProcess process;
        const auto started = std::chrono::steady_clock::now();

        if (! process.start (toStart, streams))
            return { -1, "could not start " + described, false };

        // The output is read on a thread of its own: the read returns only at the end of
        // the output, which a hung program never reaches.
        auto reading = std::async (std::launch::async, [&process] { return process.readAllProcessOutput(); });
        const auto limit = std::chrono::seconds (limitSeconds + 20);
        auto killedHere = false;

        if (reading.wait_for (limit) != std::future_status::ready)
        {
            process.kill();
            killedHere = true;
        }

        ProcessResult result;
        result.output = reading.get();
        process.waitForProcessToFinish (30000);
        result.exitCode = (int) process.getExitCode();

        // Past the limit, timeout(1) has signalled the program; the exit code does not tell
        // (a program killed by a signal, timeout itself among them, reads as 0 here).
        const auto elapsed = std::chrono::steady_clock::now() - started;

        if (killedHere || elapsed >= std::chrono::seconds (limitSeconds))
        {
            const auto message = described + " did not finish within " + juce::String (limitSeconds) + " s and was killed";
            std::cerr << "test: " << message << std::endl;
            result.output << "\n" << message;
            result.exitCode = -1;
            result.timedOut = true;
        }

        return result;
    }
}
