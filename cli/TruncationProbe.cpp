#include "cli/TruncationProbe.h"

namespace
{
    // Passes everything on to a file stream and remembers the first position a reader asks
    // for: the uncompressed readers seek to the start of the sample data before reading.
    class FirstSeekRecorder : public juce::InputStream
    {
    public:
        explicit FirstSeekRecorder (const juce::File& file) : source (file) {}

        bool openedOk() const { return source.openedOk(); }

        juce::int64 getTotalLength() override { return source.getTotalLength(); }
        bool isExhausted() override { return source.isExhausted(); }
        int read (void* destination, int maxBytes) override { return source.read (destination, maxBytes); }
        juce::int64 getPosition() override { return source.getPosition(); }

        bool setPosition (juce::int64 position) override
        {
            if (recording && firstSeek < 0)
                firstSeek = position;

            return source.setPosition (position);
        }

        bool recording = false;
        juce::int64 firstSeek = -1;

    private:
        juce::FileInputStream source;
    };
}

juce::int64 TruncationProbe::framesPresent (const juce::File& file, const juce::AudioFormatReader& reader)
{
    const auto announced = reader.lengthInSamples;
    const auto format = reader.getFormatName();

    if (announced <= 0 || (format != "WAV file" && format != "AIFF file"))
        return announced;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto stream = std::make_unique<FirstSeekRecorder> (file);

    if (! stream->openedOk())
        return announced;

    auto* recorder = stream.get();
    std::unique_ptr<juce::AudioFormatReader> probe (formats.createReaderFor (std::move (stream)));

    if (probe == nullptr)
        return announced;

    // Reading the first frame makes the reader seek to the start of the sample data.
    juce::AudioBuffer<float> frame ((int) probe->numChannels, 1);
    recorder->recording = true;
    probe->read (&frame, 0, 1, 0, true, true);

    const auto frameBytes = (juce::int64) probe->numChannels * (juce::int64) (probe->bitsPerSample / 8);

    if (recorder->firstSeek < 0 || frameBytes <= 0)
        return announced;

    const auto bytesPresent = juce::jmax ((juce::int64) 0, recorder->getTotalLength() - recorder->firstSeek);
    return juce::jmin (announced, bytesPresent / frameBytes);
}
