#include "cli/FileRenderer.h"

#include "cli/ParameterAssignment.h"
#include "cli/RenderPlayHead.h"
#include "cli/TruncationProbe.h"
#include "processor/BitCrusherAudioProcessor.h"

#include <algorithm>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    // The input formats: WAV, AIFF and FLAC. Creating readers is thread-safe.
    struct Readers : juce::AudioFormatManager
    {
        Readers()
        {
            registerFormat (new juce::WavAudioFormat(), true);
            registerFormat (new juce::AiffAudioFormat(), false);
            registerFormat (new juce::FlacAudioFormat(), false);
        }
    };

    Readers& readers()
    {
        static Readers manager;
        return manager;
    }

    juce::String quoted (const juce::File& file)
    {
        return "\"" + file.getFullPathName() + "\"";
    }
}

FileRenderer::FileRenderer (const RenderOptions& renderOptions, const juce::MemoryBlock& presetBlob)
    : options (renderOptions), preset (presetBlob)
{
}

juce::AudioFormat* FileRenderer::formatForOutput (const juce::File& output)
{
    static juce::WavAudioFormat wav;
    static juce::AiffAudioFormat aiff;
    static juce::FlacAudioFormat flac;
    const auto extension = output.getFileExtension().toLowerCase();

    if (extension == ".wav")                         return &wav;
    if (extension == ".aif" || extension == ".aiff") return &aiff;
    if (extension == ".flac")                        return &flac;
    return nullptr;
}

int FileRenderer::bitDepthFor (const juce::File& output, std::optional<RenderOptions::SampleFormat> format)
{
    auto* writerFormat = formatForOutput (output);

    if (writerFormat == nullptr)
        return 0;

    // Only WAV stores floating point; the others default to 24-bit integers.
    const auto canFloat = dynamic_cast<juce::WavAudioFormat*> (writerFormat) != nullptr;
    const auto chosen = format.value_or (canFloat ? RenderOptions::SampleFormat::float32
                                                  : RenderOptions::SampleFormat::int24);

    switch (chosen)
    {
        case RenderOptions::SampleFormat::float32: return canFloat ? 32 : 0;
        case RenderOptions::SampleFormat::int16:   return 16;
        case RenderOptions::SampleFormat::int24:   return 24;
    }

    return 0;
}

juce::int64 FileRenderer::lengthOf (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (readers().createReaderFor (file));
    return reader != nullptr ? reader->lengthInSamples : 0;
}

std::optional<FileRenderer::Failure> FileRenderer::render (const juce::File& input, const juce::File& output,
                                                           std::atomic<juce::int64>& progress,
                                                           juce::StringArray& warnings) const
{
    if (! input.existsAsFile())
        return Failure { 1, "cannot read input " + quoted (input) + ": no such file" };

    std::unique_ptr<juce::AudioFormatReader> reader (readers().createReaderFor (input));

    if (reader == nullptr)
        return Failure { 1, "cannot read input " + quoted (input) + ": not a WAV, AIFF or FLAC audio file (or unreadable)" };

    const auto numChannels = (int) reader->numChannels;
    const auto sampleRate = reader->sampleRate;

    if (numChannels < 1 || numChannels > 2)
        return Failure { 1, "input " + quoted (input) + " has " + juce::String (numChannels)
                              + " channels; only mono and stereo are supported" };

    if (sampleRate <= 0.0)
        return Failure { 1, "input " + quoted (input) + " has no valid sample rate" };

    // A file cut short is rendered as far as it goes: never padded with invented silence.
    const auto length = TruncationProbe::framesPresent (input, *reader);

    if (length < reader->lengthInSamples)
        warnings.add ("input " + quoted (input) + " holds " + juce::String (length) + " samples but its header announces "
                      + juce::String (reader->lengthInSamples) + "; rendering the " + juce::String (length) + " present");

    // The processor, made exactly as a host makes it.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    auto* processor = dynamic_cast<BitCrusherAudioProcessor*> (created.get());
    jassert (processor != nullptr);

    if (preset.getSize() > 0)
        processor->setStateInformation (preset.getData(), (int) preset.getSize());

    for (const auto& assignment : options.assignments)
        ParameterAssignment::apply (processor->parameters, assignment);

    if (options.seed)
        processor->setRandomSeed (*options.seed);

    std::unique_ptr<RenderPlayHead> playHead;

    if (options.bpm)
    {
        playHead = std::make_unique<RenderPlayHead> (*options.bpm, sampleRate);
        processor->setPlayHead (playHead.get());
    }

    const auto blockSize = options.blockSize;
    processor->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    // The result is written beside the output and moved into place only when complete.
    juce::TemporaryFile temporary (output);
    auto stream = temporary.getFile().createOutputStream();

    if (stream == nullptr || stream->failedToOpen())
        return Failure { 1, "cannot write to folder " + quoted (output.getParentDirectory()) };

    auto* format = formatForOutput (output);
    const auto bits = bitDepthFor (output, options.sampleFormat);
    auto* rawStream = stream.get();
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (rawStream, sampleRate, (unsigned int) numChannels,
                                                                              bits, {}, 0));

    if (writer == nullptr)
        return Failure { 1, "cannot write " + juce::String (bits) + "-bit " + format->getFormatName() + " at "
                              + juce::String (sampleRate) + " Hz to " + quoted (output) };

    stream.release();

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 samplesProcessed = 0;

    // Processes the first numSamples samples of block, sized by the caller.
    auto processBlock = [&] (int numSamples)
    {
        if (playHead != nullptr)
            playHead->setSamplesProcessed (samplesProcessed);

        processor->processBlock (block, midi);
        samplesProcessed += numSamples;
    };

    const auto prerollSamples = (juce::int64) std::llround (options.prerollSeconds * sampleRate);

    for (juce::int64 done = 0; done < prerollSamples; done += blockSize)
    {
        const auto numSamples = (int) std::min<juce::int64> (blockSize, prerollSamples - done);
        block.setSize (numChannels, numSamples, false, false, true);
        block.clear();
        processBlock (numSamples);
    }

    auto automation = options.automation;
    std::stable_sort (automation.begin(), automation.end(),
                      [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
    auto nextEvent = automation.begin();

    for (juce::int64 position = 0; position < length; position += blockSize)
    {
        const auto numSamples = (int) std::min<juce::int64> (blockSize, length - position);

        for (; nextEvent != automation.end() && (double) position >= nextEvent->seconds * sampleRate; ++nextEvent)
            ParameterAssignment::apply (processor->parameters, nextEvent->assignment);

        block.setSize (numChannels, numSamples, false, false, true);

        if (! reader->read (&block, 0, numSamples, position, true, numChannels > 1))
            return Failure { 1, "cannot read input " + quoted (input) + " at sample " + juce::String (position) };

        processBlock (numSamples);

        if (! writer->writeFromAudioSampleBuffer (block, 0, numSamples))
            return Failure { 1, "cannot write " + quoted (temporary.getFile()) + " (disk full?)" };

        progress += numSamples;
    }

    processor->releaseResources();
    processor->setPlayHead (nullptr);

    const auto streamOk = rawStream->getStatus().wasOk();
    writer.reset();

    // Check what landed on disk (the writer completes its headers as it closes) before it
    // replaces anything.
    if (! streamOk || lengthOf (temporary.getFile()) != length)
        return Failure { 1, "cannot write " + quoted (temporary.getFile()) + " completely (disk full?)" };

    if (! temporary.overwriteTargetFileWithTemporary())
        return Failure { 1, "cannot replace " + quoted (output) };

    return {};
}
