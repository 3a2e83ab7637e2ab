/*
 * Turns command-line arguments into a RenderOptions value or one error message. declare() binds
 * the options to a Typed object, the library fills that with text, and parse() then converts it in
 * stages: unknown options, assignments, numbers, sample format and finally the file names. The
 * first problem found ends the parse, so error holds a single message. usage() builds its help
 * from the same declarations, which keeps the two in step.
 */
#include "cli/RenderOptions.h"

#include "text/NumberText.h"

#include <CLI/CLI.hpp>

#include <cmath>

std::optional<double> RenderOptions::parseNumber (const juce::String& text)
{
    return NumberText::parse (text);
}

namespace
{
    std::optional<RenderOptions::Assignment> parseAssignment (const juce::String& text)
    {
        // The last "=" splits the text, so "a=b=1" gives the identifier "a=b" and the value "1".
        // No "=" (-1) or an empty identifier (0) is refused, but an empty value passes, as values
        // are judged by ParameterAssignment::check().
        const auto equals = text.lastIndexOfChar ('=');

        if (equals <= 0)
            return {};

        return RenderOptions::Assignment { text.substring (0, equals), text.substring (equals + 1) };
    }

    /** The two forms of the command, where the library would print one generic line. */
    class UsageFormatter : public CLI::Formatter
    {
    public:
        std::string make_usage (const CLI::App*, std::string) const override
        {
            return "usage: vozarezoza-render [options] INPUT OUTPUT\n"
                   "       vozarezoza-render [options] --out-dir DIR INPUT...\n";
        }
    };

    /** Every option as typed, before its value is checked. Numbers stay text here: they are
        read by NumberText, the same in every locale. */
    struct Typed
    {
        bool help = false, version = false, listParameters = false, listPresets = false, quiet = false;
        std::string preset, savePreset, outputFolder, block, preroll, bpm, seed, format, sidechain;
        std::vector<std::string> sets, automation, positional;
    };

    /** Declares every option once: the parser and the help text both come from here. */
    std::unique_ptr<CLI::App> declare (Typed& typed)
    {
        // The options hold references into typed, which must therefore outlive the returned app.
        auto app = std::make_unique<CLI::App> ("", "vozarezoza-render");
        // Removes the library's own help flag, which would end the parse with an exception; --help
        // is declared below as an ordinary flag instead.
        app->set_help_flag();
        // Unknown options are collected rather than thrown, and parse() reports them in its own
        // words.
        app->allow_extras();
        // These defaults reach only options added afterwards, so this must stay above the
        // declarations. With "--block 256 --block 512" the 512 counts.
        app->option_defaults()->multi_option_policy (CLI::MultiOptionPolicy::TakeLast);
        // On Windows the library would read "/x" as an option; to us it is a file's path, as
        // everywhere.
        app->allow_windows_style_options (false);
        app->formatter (std::make_shared<UsageFormatter>());
        app->get_formatter()->column_width (25);
        app->footer ("Inputs: WAV, AIFF or FLAC, mono or stereo. Outputs: .wav, .aiff or .flac.\n"
                     "An option's value may follow it or an \"=\" (--block=256); \"--\" ends the options.");

        // Undoes the take-last default so that each occurrence is kept. One value per occurrence
        // matters as well: a list option would otherwise go on to swallow the INPUT that follows
        // it.
        const auto repeatable = [] (CLI::Option* option) { option->take_all()->expected (1)->allow_extra_args (false); };

        app->add_option ("--preset", typed.preset, "load a preset file (a state blob) or a factory preset first")->type_name ("FILE|NAME");
        repeatable (app->add_option ("--set", typed.sets, "set a parameter in its own units (choice = index, switch = 0 or 1); repeatable")->type_name ("ID=VALUE"));
        app->add_option ("--block", typed.block, "block size (default 512)")->type_name ("N");
        app->add_option ("--preroll", typed.preroll, "silence processed and discarded first (default 0.1)")->type_name ("SECONDS");
        repeatable (app->add_option ("--at", typed.automation, "set a parameter before the first block starting at SECONDS; repeatable")->type_name ("SECONDS:ID=VALUE"));
        app->add_option ("--sidechain", typed.sidechain, "the follower's sidechain: mono or stereo, the input's sample rate; "
                                                         "padded with silence or cut to the input's length")->type_name ("FILE");
        app->add_option ("--bpm", typed.bpm, "a playing host transport at B beats per minute")->type_name ("B");
        app->add_option ("--seed", typed.seed, "repeatable sample-and-hold draws")->type_name ("N");
        app->add_option ("--format", typed.format, "float32 (default), int16 or int24")->type_name ("F");
        app->add_option ("--out-dir", typed.outputFolder, "write each INPUT's result under its own name in DIR")->type_name ("DIR");
        app->add_option ("--save-preset", typed.savePreset, "write the resulting state blob; with no INPUT, only that")->type_name ("FILE");
        app->add_flag ("--list-params", typed.listParameters, "print the parameters");
        app->add_flag ("--list-presets", typed.listPresets, "print the factory presets (category, name)");
        app->add_flag ("--quiet", typed.quiet, "no progress display");
        app->add_flag ("-h,--help", typed.help, "print this help");
        app->add_flag ("--version", typed.version, "print the name and version");
        // Collects the arguments that belong to no option; the empty group name keeps this entry
        // out of the help text.
        app->add_option ("files", typed.positional)->group ("");
        return app;
    }
}

juce::String RenderOptions::usage()
{
    // Nothing is parsed here; the object only gives the declarations something to bind to.
    Typed typed;
    return juce::String (declare (typed)->help());
}

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& arguments, juce::String& error)
{
    Typed typed;
    const auto app = declare (typed);

    try
    {
        // The library takes the arguments last first.
        std::vector<std::string> reversed;

        for (int i = arguments.size(); --i >= 0;)
            reversed.push_back (arguments[i].toStdString());

        app->parse (reversed);
    }
    catch (const CLI::ParseError& e)
    {
        // Covers what the library itself detects, such as an option without its value.
        error = e.what();
        return {};
    }

    // With extras allowed the library keeps "--" among them, though what follows it went to
    // the files as it should.
    for (const auto& extra : app->remaining())
    {
        if (extra != "--")
        {
            error = "unknown option " + juce::String (extra);
            return {};
        }
    }

    RenderOptions options;
    options.showHelp = typed.help;
    options.showVersion = typed.version;
    options.listParameters = typed.listParameters;
    options.listPresets = typed.listPresets;
    options.quiet = typed.quiet;
    options.presetFile = typed.preset;
    options.savePresetFile = typed.savePreset;
    options.sidechainFile = typed.sidechain;
    options.outputFolder = typed.outputFolder;

    for (const auto& text : typed.sets)
    {
        const auto assignment = parseAssignment (text);

        if (! assignment)
        {
            error = "--set expects ID=VALUE, got \"" + juce::String (text) + "\"";
            return {};
        }

        options.assignments.push_back (*assignment);
    }

    for (const auto& text : typed.automation)
    {
        const juce::String value (text);
        // The first colon ends the time: "1.5:gain=0.2" gives 1.5 seconds and the assignment
        // "gain=0.2".
        const auto colon = value.indexOfChar (':');
        const auto seconds = parseNumber (value.substring (0, colon));
        const auto assignment = parseAssignment (value.substring (colon + 1));

        // Without a colon the pieces above were cut at -1, which juce::String tolerates; this test
        // then discards them. A colon at 0 means the time is missing.
        if (colon <= 0 || ! seconds || *seconds < 0.0 || ! assignment)
        {
            error = "--at expects SECONDS:ID=VALUE with SECONDS >= 0, got \"" + value + "\"";
            return {};
        }

        options.automation.push_back ({ *seconds, *assignment });
    }

    // A number option, when given: handed on if isValid accepts it, else an error that says
    // what the option expects.
    auto numbersValid = true;
    const auto readNumber = [&] (const char* name, const std::string& text, auto isValid, const char* expects, auto use)
    {
        // After one failure the later calls do nothing, so the first message survives. Counting
        // occurrences, rather than testing for empty text, leaves the default alone only when the
        // option was not given.
        if (! numbersValid || app->count (name) == 0)
            return;

        if (const auto number = parseNumber (text); number && isValid (*number))
        {
            use (*number);
            return;
        }

        error = juce::String (name) + " expects " + expects + ", got \"" + juce::String (text) + "\"";
        numbersValid = false;
    };

    // The upper bound also keeps the cast to int exact; the floor comparison refuses 256.5.
    readNumber ("--block", typed.block, [] (double n) { return n >= 1.0 && n <= 65536.0 && n == std::floor (n); },
                "a whole number of samples from 1 to 65536", [&] (double n) { options.blockSize = (int) n; });
    readNumber ("--preroll", typed.preroll, [] (double n) { return n >= 0.0 && n <= 60.0; },
                "seconds from 0 to 60", [&] (double n) { options.prerollSeconds = n; });
    readNumber ("--bpm", typed.bpm, [] (double n) { return n > 0.0 && n <= 999.0; },
                "a tempo above 0 and up to 999", [&] (double n) { options.bpm = n; });
    // Whole numbers up to 9.0e15 lie below 2^53, where a double still holds each one exactly, so
    // the cast to int64 changes nothing. Negative seeds are accepted.
    readNumber ("--seed", typed.seed, [] (double n) { return n == std::floor (n) && std::abs (n) <= 9.0e15; },
                "a whole number", [&] (double n) { options.seed = (juce::int64) n; });

    if (! numbersValid)
        return {};

    // The names must match exactly, in lower case. Without the option sampleFormat stays empty, so
    // a caller can tell the default from an explicit float32.
    if (app->count ("--format") > 0)
    {
        if (typed.format == "float32")     options.sampleFormat = SampleFormat::float32;
        else if (typed.format == "int16")  options.sampleFormat = SampleFormat::int16;
        else if (typed.format == "int24")  options.sampleFormat = SampleFormat::int24;
        else
        {
            error = "--format expects float32, int16 or int24, got \"" + juce::String (typed.format) + "\"";
            return {};
        }
    }

    juce::StringArray positional;

    for (const auto& text : typed.positional)
        positional.add (juce::String (text));

    // Requests for information need no files, so they return before the file names are counted,
    // leaving inputs and output empty. Bad options and numbers have already been refused: "--help
    // --block 0" is still an error.
    if (options.showHelp || options.showVersion || options.listParameters || options.listPresets)
        return options;

    // With a folder each name is an input: "a.wav b.wav" are then two inputs, whereas without one
    // b.wav is the output.
    if (options.outputFolder.isNotEmpty())
    {
        options.inputs = positional;
    }
    else if (positional.size() == 2)
    {
        options.inputs.add (positional[0]);
        options.output = positional[1];
    }
    else if (! (positional.isEmpty() && options.savePresetFile.isNotEmpty()))
    {
        // Reached with one name, with three or more, or with none when no preset is to be saved.
        error = positional.size() == 1 ? "missing OUTPUT (or use --out-dir DIR)"
              : positional.isEmpty()   ? "missing INPUT and OUTPUT"
                                       : "several inputs need --out-dir DIR";
        return {};
    }

    // A folder without inputs is accepted only when there is a preset to save.
    if (options.outputFolder.isNotEmpty() && options.inputs.isEmpty() && options.savePresetFile.isEmpty())
    {
        error = "--out-dir needs at least one INPUT";
        return {};
    }

    return options;
}
