#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/**
    Tells how many sample frames an uncompressed audio file really holds.

    A WAV or AIFF header states the length of its sample data, but a recording that was cut
    off or a copy that stopped half way holds fewer bytes than that. The framework's readers
    then return silence for the missing part, which a render would pass off as the file's
    own. This probe finds where the sample data starts and counts the whole frames that the
    file holds from there.
*/
class TruncationProbe
{
public:
    /** Returns the number of frames present in a WAV or AIFF file, at most the length that
        the reader announces; for other formats the announced length. */
    static juce::int64 framesPresent (const juce::File& file, const juce::AudioFormatReader& reader);
};
