#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/**
    What vozarezoza-render was asked to do, read from its command line.

    parse() checks the shape of the command line only (options, numbers, file names);
    parameter identifiers and values are checked against the processor by ParameterAssignment.
*/
struct RenderOptions
{
    /** An identifier and a value in the parameter's own units, as typed. */
    struct Assignment
    {
        juce::String parameterID;
        juce::String valueText;
    };

    /** An assignment applied just before the first block starting at or after the time. */
    struct Automation
    {
        double seconds = 0.0;
        Assignment assignment;
    };

    enum class SampleFormat { float32, int16, int24 };

    juce::StringArray inputs;
    juce::String output;
    juce::String outputFolder;
    juce::String presetFile;
    juce::String savePresetFile;
    juce::String sidechainFile;
    std::vector<Assignment> assignments;
    std::vector<Automation> automation;
    int blockSize = 512;
    double prerollSeconds = 0.1;
    std::optional<double> bpm;
    std::optional<juce::int64> seed;
    std::optional<SampleFormat> sampleFormat;
    bool listParameters = false;
    bool listPresets = false;
    bool quiet = false;
    bool showHelp = false;
    bool showVersion = false;

    /** Reads the arguments (without the program name); on a usage error returns nothing
        and describes the problem in error. */
    static std::optional<RenderOptions> parse (const juce::StringArray& arguments, juce::String& error);

    /** Reads a finite decimal number, the whole text or nothing. */
    static std::optional<double> parseNumber (const juce::String& text);

    /** The usage text printed by --help and after usage errors. */
    static juce::String usage();
};
