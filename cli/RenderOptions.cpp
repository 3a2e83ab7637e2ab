#include "cli/RenderOptions.h"

#include "text/NumberText.h"

#include <cmath>

std::optional<double> RenderOptions::parseNumber (const juce::String& text)
{
    return NumberText::parse (text);
}

namespace
{
    std::optional<RenderOptions::Assignment> parseAssignment (const juce::String& text)
    {
        const auto equals = text.lastIndexOfChar ('=');

        if (equals <= 0)
            return {};

        return RenderOptions::Assignment { text.substring (0, equals), text.substring (equals + 1) };
    }
}

juce::String RenderOptions::usage()
{
    return "usage: vozarezoza-render [options] INPUT OUTPUT\n"
           "       vozarezoza-render [options] --out-dir DIR INPUT...\n"
           "  --preset FILE|NAME     load a preset file (a state blob) or a factory preset first\n"
           "  --set ID=VALUE         set a parameter in its own units (choice = index, switch = 0 or 1); repeatable\n"
           "  --block N              block size (default 512)\n"
           "  --preroll SECONDS      silence processed and discarded first (default 0.1)\n"
           "  --at SECONDS:ID=VALUE  set a parameter before the first block starting at SECONDS; repeatable\n"
           "  --bpm B                a playing host transport at B beats per minute\n"
           "  --seed N               repeatable sample-and-hold draws\n"
           "  --format F             float32 (default), int16 or int24\n"
           "  --save-preset FILE     write the resulting state blob; with no INPUT, only that\n"
           "  --list-params          print the parameters\n"
           "  --list-presets         print the factory presets (category, name)\n"
           "  --quiet                no progress display\n"
           "  --version              print the name and version\n"
           "Inputs: WAV, AIFF or FLAC, mono or stereo. Outputs: .wav, .aiff or .flac.\n";
}

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& arguments, juce::String& error)
{
    RenderOptions options;
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        auto nextValue = [&] () -> std::optional<juce::String>
        {
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a value";
                return {};
            }

            return arguments[++i];
        };

        if (argument == "--help" || argument == "-h")
        {
            options.showHelp = true;
        }
        else if (argument == "--version")
        {
            options.showVersion = true;
        }
        else if (argument == "--list-params")
        {
            options.listParameters = true;
        }
        else if (argument == "--list-presets")
        {
            options.listPresets = true;
        }
        else if (argument == "--quiet")
        {
            options.quiet = true;
        }
        else if (argument == "--preset" || argument == "--save-preset" || argument == "--out-dir")
        {
            const auto value = nextValue();

            if (! value)
                return {};

            (argument == "--preset" ? options.presetFile
                                    : argument == "--save-preset" ? options.savePresetFile
                                                                  : options.outputFolder) = *value;
        }
        else if (argument == "--set")
        {
            const auto value = nextValue();

            if (! value)
                return {};

            const auto assignment = parseAssignment (*value);

            if (! assignment)
            {
                error = "--set expects ID=VALUE, got \"" + *value + "\"";
                return {};
            }

            options.assignments.push_back (*assignment);
        }
        else if (argument == "--at")
        {
            const auto value = nextValue();

            if (! value)
                return {};

            const auto colon = value->indexOfChar (':');
            const auto seconds = parseNumber (value->substring (0, colon));
            const auto assignment = parseAssignment (value->substring (colon + 1));

            if (colon <= 0 || ! seconds || *seconds < 0.0 || ! assignment)
            {
                error = "--at expects SECONDS:ID=VALUE with SECONDS >= 0, got \"" + *value + "\"";
                return {};
            }

            options.automation.push_back ({ *seconds, *assignment });
        }
        else if (argument == "--block" || argument == "--preroll" || argument == "--bpm" || argument == "--seed")
        {
            const auto value = nextValue();

            if (! value)
                return {};

            const auto number = parseNumber (*value);

            if (argument == "--block")
            {
                if (! number || *number < 1.0 || *number > 65536.0 || *number != std::floor (*number))
                {
                    error = "--block expects a whole number of samples from 1 to 65536, got \"" + *value + "\"";
                    return {};
                }

                options.blockSize = (int) *number;
            }
            else if (argument == "--preroll")
            {
                if (! number || *number < 0.0 || *number > 60.0)
                {
                    error = "--preroll expects seconds from 0 to 60, got \"" + *value + "\"";
                    return {};
                }

                options.prerollSeconds = *number;
            }
            else if (argument == "--bpm")
            {
                if (! number || *number <= 0.0 || *number > 999.0)
                {
                    error = "--bpm expects a tempo above 0 and up to 999, got \"" + *value + "\"";
                    return {};
                }

                options.bpm = *number;
            }
            else
            {
                if (! number || *number != std::floor (*number) || std::abs (*number) > 9.0e15)
                {
                    error = "--seed expects a whole number, got \"" + *value + "\"";
                    return {};
                }

                options.seed = (juce::int64) *number;
            }
        }
        else if (argument == "--format")
        {
            const auto value = nextValue();

            if (! value)
                return {};

            if (*value == "float32")     options.sampleFormat = SampleFormat::float32;
            else if (*value == "int16")  options.sampleFormat = SampleFormat::int16;
            else if (*value == "int24")  options.sampleFormat = SampleFormat::int24;
            else
            {
                error = "--format expects float32, int16 or int24, got \"" + *value + "\"";
                return {};
            }
        }
        else if (argument.startsWith ("--") && argument.length() > 2)
        {
            error = "unknown option " + argument;
            return {};
        }
        else
        {
            positional.add (argument);
        }
    }

    if (options.showHelp || options.showVersion || options.listParameters || options.listPresets)
        return options;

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
        error = positional.size() == 1 ? "missing OUTPUT (or use --out-dir DIR)"
              : positional.isEmpty()   ? "missing INPUT and OUTPUT"
                                       : "several inputs need --out-dir DIR";
        return {};
    }

    if (options.outputFolder.isNotEmpty() && options.inputs.isEmpty() && options.savePresetFile.isEmpty())
    {
        error = "--out-dir needs at least one INPUT";
        return {};
    }

    return options;
}
