// Prints what the envelope follower makes of an audio file, for the manual's picture of it:
// per slice of the file, its time, the loudest sample's level on the follower's scale and
// the follower's level at the end of the slice, tab-separated, numbers as the C locale
// writes them.
//
//   build/vozarezoza-follower-levels INPUT.wav ATTACK_MS RELEASE_MS [SLICE_SAMPLES]

#include "dsp/EnvelopeFollower.h"
#include "parameters/ParameterIDs.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <charconv>
#include <cmath>
#include <iostream>
#include <string>

namespace
{
    // Four decimals with a point in every locale, so that the columns can be read by other
    // programs.
    std::string text (double value)
    {
        char digits[32];
        const auto end = std::to_chars (digits, digits + sizeof (digits), value, std::chars_format::fixed, 4).ptr;
        return { digits, end };
    }

    // Accepts an argument only if all of it is a finite number above zero: "10" passes, "10ms" and
    // "0" don't.
    bool parse (const char* argument, double& value)
    {
        const std::string_view view (argument);
        const auto [end, error] = std::from_chars (view.data(), view.data() + view.size(), value);
        return error == std::errc() && end == view.data() + view.size() && std::isfinite (value) && value > 0.0;
    }
}

int main (int argc, char** argv)
{
    // The slice length keeps its default of 256 samples when the fourth argument is left out.
    double attackMs = 0.0, releaseMs = 0.0, slice = 256.0;

    if ((argc != 4 && argc != 5) || ! parse (argv[2], attackMs) || ! parse (argv[3], releaseMs)
        || (argc == 5 && ! parse (argv[4], slice)))
    {
        std::cerr << "usage: vozarezoza-follower-levels INPUT.wav ATTACK_MS RELEASE_MS [SLICE_SAMPLES]\n";
        return 2;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // A relative path is taken from the working directory; an absolute one is used as it stands.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File::getCurrentWorkingDirectory()
                                                                                  .getChildFile (juce::CharPointer_UTF8 (argv[1]))));

    if (reader == nullptr)
    {
        std::cerr << "vozarezoza-follower-levels: cannot read " << argv[1] << "\n";
        return 1;
    }

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    EnvelopeFollower follower;
    follower.parameterChanged (ParameterIDs::followAttack, (float) attackMs);
    follower.parameterChanged (ParameterIDs::followRelease, (float) releaseMs);
    follower.prepare (reader->sampleRate);

    // The fraction is dropped, so 0.5 would become 0 and the loop below would never advance; one
    // sample is the minimum.
    const auto sliceLength = juce::jmax (1, (int) slice);
    // Sized for a full slice, the longest that process() is given.
    std::vector<float> levels ((size_t) sliceLength);
    std::vector<const float*> channels ((size_t) audio.getNumChannels());
    std::cout << "seconds\tpeak\tlevel\n";

    for (int start = 0; start < audio.getNumSamples(); start += sliceLength)
    {
        // The last slice takes what remains: 1000 samples in slices of 256 end with one of 232.
        const auto length = juce::jmin (sliceLength, audio.getNumSamples() - start);
        auto peak = 0.0f;

        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            // The pointers move on with each slice, so the one follower runs through the file in
            // order.
            channels[(size_t) c] = audio.getReadPointer (c, start);
            peak = juce::jmax (peak, audio.getMagnitude (c, start, length));
        }

        follower.process (channels.data(), (int) channels.size(), length, levels.data());
        // Maps 60 dB onto 0 to 1: a peak of 1.0 gives 1, 0.1 gives about 0.667, and 0.001 or less
        // gives 0. The threshold also keeps silence away from the logarithm, and louder peaks are
        // capped at 1.
        const auto peakLevel = peak > 0.001f ? juce::jmin (1.0, 1.0 + std::log10 ((double) peak) / 3.0) : 0.0;
        // The time is that of the slice's end, where the follower's level is read: 256 samples at
        // 48000 Hz print as 0.0053.
        std::cout << text ((start + length) / reader->sampleRate) << '\t' << text (peakLevel) << '\t'
                  << text (follower.getLevel()) << '\n';
    }

    return 0;
}
