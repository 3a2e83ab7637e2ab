// vozarezoza-render: the effect on audio files, from the command line.
// Exit codes: 0 done, 1 an input or output problem, 2 a usage problem.

#include "cli/FileRenderer.h"
#include "cli/ParameterAssignment.h"
#include "cli/ProgressDisplay.h"
#include "cli/RenderOptions.h"
#include "processor/BitCrusherAudioProcessor.h"
#include "state/FactoryPresets.h"
#include "state/PresetLibrary.h"

#include <filesystem>
#include <iostream>
#include <thread>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace
{
    constexpr int ioError = 1;
    constexpr int usageError = 2;

    // Returns the code it is given, so a caller can report and leave in one statement. Messages go
    // to the error stream, which keeps the lists printed on standard output clean for piping.
    int fail (int exitCode, const juce::String& message)
    {
        std::cerr << "vozarezoza-render: " << message << std::endl;

        if (exitCode == usageError)
            std::cerr << "(vozarezoza-render --help shows the usage)" << std::endl;

        return exitCode;
    }

    std::filesystem::path toPath (const juce::File& file)
    {
       #if JUCE_WINDOWS
        // A narrow path would be read in the ANSI code page.
        return std::filesystem::path (file.getFullPathName().toWideCharPointer());
       #else
        return std::filesystem::path (file.getFullPathName().toStdString());
       #endif
    }

    // The first test recognises one file under two names, such as a hard link, but needs both to
    // exist. For an output not yet created it gives false or sets the error without throwing, and
    // the paths are then compared with symbolic links resolved.
    bool sameFile (const juce::File& a, const juce::File& b)
    {
        std::error_code error;

        if (std::filesystem::equivalent (toPath (a), toPath (b), error))
            return true;

        return a.getLinkedTarget() == b.getLinkedTarget();
    }

    // Writes bytes to a file through a temporary beside it, so a failure keeps the old file.
    bool replaceFileContent (const juce::File& target, const juce::MemoryBlock& content)
    {
        juce::TemporaryFile temporary (target);

        if (! temporary.getFile().replaceWithData (content.getData(), content.getSize()))
            return false;

        return temporary.overwriteTargetFileWithTemporary();
    }

    // Returns the process's exit code. Settings, automation and output names are all checked
    // before the first file is written, so a usage mistake in the last input stops the run before
    // any rendering.
    int run (const juce::StringArray& arguments)
    {
        juce::String error;
        const auto parsed = RenderOptions::parse (arguments, error);

        if (! parsed)
            return fail (usageError, error);

        const auto& options = *parsed;

        if (options.showHelp)
        {
            std::cout << RenderOptions::usage();
            return 0;
        }

        if (options.showVersion)
        {
            std::cout << "vozarezoza-render " VOZ_VERSION "\n";
            return 0;
        }

        // Never processes audio: it supplies the parameters for listing and checking, and holds
        // the state for a saved preset. Help and version return before it is built.
        BitCrusherAudioProcessor reference;

        if (options.listParameters)
        {
            std::cout << ParameterAssignment::describe (reference);
            return 0;
        }

        if (options.listPresets)
        {
            std::cout << "category\tname\n";

            for (const auto& factoryPreset : FactoryPresets::bank())
                std::cout << factoryPreset.category << "\t" << factoryPreset.name << "\n";

            return 0;
        }

        // Settings and automation are checked here once for all files, because render() applies
        // them without looking for a problem.
        for (const auto& assignment : options.assignments)
            if (const auto problem = ParameterAssignment::check (reference.parameters, assignment); problem.isNotEmpty())
                return fail (usageError, "--set: " + problem);

        for (const auto& event : options.automation)
            if (const auto problem = ParameterAssignment::check (reference.parameters, event.assignment); problem.isNotEmpty())
                return fail (usageError, "--at: " + problem);

        // Outputs: names, formats and clashes are checked before anything is rendered.
        std::vector<std::pair<juce::File, juce::File>> jobs;
        // An empty File stands for single-output mode, and the tests against juce::File() below
        // rely on that.
        const juce::File outputFolder = options.outputFolder.isNotEmpty()
                                            ? juce::File::getCurrentWorkingDirectory().getChildFile (options.outputFolder)
                                            : juce::File();

        for (const auto& inputName : options.inputs)
        {
            // getChildFile() returns an absolute name as it is, so only relative names depend on
            // the working directory.
            const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (inputName);
            const auto output = outputFolder != juce::File() ? outputFolder.getChildFile (input.getFileName())
                                                             : juce::File::getCurrentWorkingDirectory().getChildFile (options.output);

            if (FileRenderer::formatForOutput (output) == nullptr)
                return fail (usageError, "cannot tell the output format of \"" + output.getFullPathName()
                                           + "\": use a .wav, .aiff or .flac name");

            // The format is known to exist by now, so 0 can only mean that it cannot hold float32.
            if (FileRenderer::bitDepthFor (output, options.sampleFormat) == 0)
                return fail (usageError, "float32 samples cannot be stored in " + output.getFileExtension()
                                           + " files: use --format int16 or int24");

            if (sameFile (input, output))
                return fail (usageError, "output \"" + output.getFullPathName() + "\" is the input file itself");

            // Inputs keep only their file name in the output folder, so "a/kick.wav" and
            // "b/kick.wav" would both become "kick.wav" there.
            for (const auto& job : jobs)
                if (job.second == output)
                    return fail (usageError, "two inputs would both be written to \"" + output.getFullPathName() + "\"");

            jobs.emplace_back (input, output);
        }

        // Stays empty without a preset, which render() takes as leaving the processor's initial
        // state alone.
        juce::MemoryBlock preset;

        if (options.presetFile.isNotEmpty())
        {
            PresetLibrary::Entry entry;

            // A preset that cannot be found counts as a usage problem; one that is found but fails
            // to load counts as an input problem.
            if (const auto found = PresetLibrary::resolve (options.presetFile, juce::File::getCurrentWorkingDirectory(), entry); found.failed())
                return fail (usageError, "--preset: " + found.getErrorMessage() + " (--list-presets lists them all)");

            if (const auto loaded = PresetLibrary::load (entry, reference.parameters, preset); loaded.failed())
                return fail (ioError, "--preset: " + loaded.getErrorMessage());
        }

        // Applies the preset and then the assignments, in the same order as render(), so the saved
        // state matches the settings a render starts from. Timed automation is not part of it.
        if (options.savePresetFile.isNotEmpty())
        {
            if (preset.getSize() > 0)
                reference.setStateInformation (preset.getData(), (int) preset.getSize());

            for (const auto& assignment : options.assignments)
                ParameterAssignment::apply (reference.parameters, assignment);

            const auto state = reference.getPresetState();
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.savePresetFile);

            if (! replaceFileContent (file, state))
                return fail (ioError, "cannot write preset \"" + file.getFullPathName() + "\"");
        }

        // Saving a preset needs no input files, so having nothing to render is a success.
        if (jobs.empty())
            return 0;

        if (outputFolder != juce::File() && ! outputFolder.isDirectory() && ! outputFolder.createDirectory().wasOk())
            return fail (ioError, "cannot create output folder \"" + outputFolder.getFullPathName() + "\"");

        // A file that cannot be read adds 0 here and gets its error message from render(). The
        // lengths are those the headers declare, so a truncated file leaves the progress short of
        // the total.
        juce::int64 totalSamples = 0;
        for (const auto& job : jobs)
            totalSamples += FileRenderer::lengthOf (job.first);

        // Files are rendered in parallel, each with its own processor.
        const FileRenderer renderer (options, preset);
        // Both vectors get their full size before the threads start. Each worker writes only at
        // the index of its own job, so no lock is needed and nothing is reallocated under another
        // thread.
        std::vector<std::optional<FileRenderer::Failure>> failures (jobs.size());
        std::vector<juce::StringArray> warnings (jobs.size());
        std::atomic<size_t> nextJob { 0 };
        std::atomic<juce::int64> progress { 0 };
        std::atomic<int> running { 0 };
        juce::WaitableEvent allDone;
        std::vector<std::thread> workers;
        // hardware_concurrency() may return 0 when the number is unknown, hence the minimum of
        // one. With 8 hardware threads, 3 files get 3 workers and 20 files get 8.
        const auto numWorkers = std::min<size_t> (jobs.size(), std::max (1u, std::thread::hardware_concurrency()));

        // Set in full before any worker starts. Counting up as they start could let a quick first
        // worker reach zero and signal while others are still to come.
        running = (int) numWorkers;

        for (size_t w = 0; w < numWorkers; ++w)
        {
            workers.emplace_back ([&]
            {
                // The atomic increment gives each index to exactly one worker, and a worker stops
                // at its first index past the end. With 3 jobs and 2 workers the counter ends at
                // 5.
                for (auto j = nextJob++; j < jobs.size(); j = nextJob++)
                    failures[j] = renderer.render (jobs[j].first, jobs[j].second, progress, warnings[j]);

                if (--running == 0)
                    allDone.signal();
            });
        }

        ProgressDisplay display (totalSamples, options.quiet);

        // Redraw the progress every 100 ms, and stop waiting as soon as the last file is done.
        while (! allDone.wait (100))
            display.update (progress.load());

        // The signal comes from inside the last worker, which may still be returning. The threads
        // use this function's locals, and destroying a thread that has not been joined would
        // terminate the program.
        for (auto& worker : workers)
            worker.join();

        display.finish (progress.load());

        // Held back until the display has finished, and printed in the order of the inputs,
        // whichever file was done first.
        for (const auto& jobWarnings : warnings)
            for (const auto& warning : jobWarnings)
                std::cerr << "vozarezoza-render: warning: " << warning << std::endl;

        // One failed file does not stop the others: each failure is printed, and the last one's
        // code is returned.
        int exitCode = 0;

        for (const auto& failure : failures)
            if (failure)
                exitCode = fail (failure->exitCode, failure->message);

        return exitCode;
    }
}

int main (int argc, char** argv)
{
    // Has to outlive everything run() creates, since the processors are JUCE objects that rely on
    // its message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;

   #if JUCE_WINDOWS
    // Windows hands main its arguments in the ANSI code page, which turns a file name such
    // as "Übung – ✓.wav" into question marks; the wide command line keeps every character.
    juce::ignoreUnused (argc, argv);
    int numArguments = 0;

    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &numArguments))
    {
        // Starts at 1 to skip the program's name. Each String copies its text, so the array can be
        // freed afterwards; it is a single block that Windows expects back through LocalFree.
        for (int i = 1; i < numArguments; ++i)
            arguments.add (juce::String (wide[i]));

        LocalFree (wide);
    }
   #else
    // Starts at 1 for the same reason. The bytes are read as UTF-8 explicitly, so accented file
    // names survive.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
   #endif

    return run (arguments);
}
