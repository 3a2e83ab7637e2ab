/*
 * Turns a path or a stream into a reader, or into a sentence that tells the user why there is
 * none. Both open() overloads end in check(), which tests in a fixed order: a reader at all,
 * channels, sample rate, length and, for a file on disk, the frames really present. The first test
 * that fails decides the message and drops the reader, so an Opened holds a reader or a problem,
 * not both.
 */
#include "app/AudioFileOpener.h"

#include "cli/TruncationProbe.h"

namespace
{
    struct Formats : juce::AudioFormatManager
    {
        Formats()
        {
            // The manager takes ownership of the format objects; the flag makes WAV its default
            // format.
            registerFormat (new juce::WavAudioFormat(), true);
            registerFormat (new juce::AiffAudioFormat(), false);
            registerFormat (new juce::FlacAudioFormat(), false);
            registerFormat (new juce::OggVorbisAudioFormat(), false);
        }
    };

    juce::String named (const juce::String& name)
    {
        // The quotation marks are marked as UTF-8 explicitly, because a juce::String made from a
        // plain char pointer expects ASCII.
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
    }
}

juce::AudioFormatManager& AudioFileOpener::formats()
{
    // Built on the first call; the language runs this initialisation once even if several threads
    // arrive together.
    static Formats manager;
    return manager;
}

juce::String AudioFileOpener::wildcard()
{
    return formats().getWildcardForAllFormats();
}

AudioFileOpener::Opened AudioFileOpener::open (const juce::File& file)
{
    const auto name = named (file.getFileName());

    // Tested before a reader is made: a missing file would otherwise end as a null reader and be
    // reported as not being audio.
    if (! file.existsAsFile())
        return { nullptr, "Cannot open " + name + ": the file is not there (moved or deleted?)." };

    if (! file.hasReadAccess())
        return { nullptr, "Cannot open " + name + ": the file cannot be read (no permission)." };

    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    return check (std::move (reader), name, &file);
}

AudioFileOpener::Opened AudioFileOpener::open (std::unique_ptr<juce::InputStream> stream, const juce::String& name)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (std::move (stream)));
    return check (std::move (reader), named (name), nullptr);
}

AudioFileOpener::Opened AudioFileOpener::check (std::unique_ptr<juce::AudioFormatReader> reader, const juce::String& name,
                                                const juce::File* file)
{
    if (reader == nullptr)
        return { nullptr, "Cannot open " + name + ": it is not a WAV, AIFF, FLAC or Ogg Vorbis audio file, or it is damaged." };

    const auto channels = (int) reader->numChannels;

    if (channels < 1 || channels > 2)
        return { nullptr, "Cannot open " + name + ": it has " + juce::String (channels)
                              + " channels, and only mono and stereo files can be played." };

    // Written as a negated range so that a NaN rate, which fails both comparisons, is refused too.
    if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
        return { nullptr, "Cannot open " + name + ": its sample rate is not valid." };

    if (reader->lengthInSamples <= 0)
        return { nullptr, "Cannot open " + name + ": it holds no audio." };

    if (file != nullptr)
    {
        const auto present = TruncationProbe::framesPresent (*file, *reader);

        if (present < reader->lengthInSamples)
            return { nullptr, "Cannot open " + name + ": the file is cut short (its header announces "
                                  + juce::String (reader->lengthInSamples) + " samples, it holds "
                                  + juce::String (present) + ")." };
    }

    return { std::move (reader), {} };
}
