/*
 * Runs an export as a background thread around the static render(), which can also be called
 * directly. start() fills the members and launches run(), which finds a real file to read, sets
 * the total for the progress, renders and leaves a result for takeResult(). Atomics carry
 * progress, cancelling and completion between the threads, while a mutex guards the result. An
 * empty string means success throughout.
 */
#include "app/FileExport.h"

#include "app/AudioFileOpener.h"
#include "cli/FileRenderer.h"

namespace
{
    /** A file the renderer does not read (Ogg Vorbis), decoded into a 32-bit float WAV that
        it reads exactly as decoded; returns why not, if it cannot be. */
    juce::String decodeForTheRenderer (const juce::File& input, const juce::File& wav, const std::atomic<bool>* cancelled)
    {
        auto opened = AudioFileOpener::open (input);

        if (opened.reader == nullptr)
            return opened.problem;

        auto& reader = *opened.reader;
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (wav.createOutputStream().release(), reader.sampleRate,
                                                                                 reader.numChannels, 32, {}, 0));

        if (writer == nullptr)
            return "cannot write a temporary file in " + wav.getParentDirectory().getFullPathName().quoted();

        // Working in blocks keeps memory use independent of the file's length and lets a cancel
        // take effect between them. 150000 samples go through as 65536, 65536 and 18928.
        juce::AudioBuffer<float> chunk ((int) reader.numChannels, 65536);

        for (juce::int64 at = 0; at < reader.lengthInSamples; at += chunk.getNumSamples())
        {
            if (cancelled != nullptr && cancelled->load())
                return FileRenderer::cancelledMessage();

            const auto count = (int) juce::jmin ((juce::int64) chunk.getNumSamples(), reader.lengthInSamples - at);

            // The last flag asks for the right channel, which a mono reader does not have.
            if (! reader.read (&chunk, 0, count, at, true, reader.numChannels > 1))
                return "cannot read input " + input.getFullPathName().quoted() + " at sample " + juce::String (at);

            if (! writer->writeFromAudioSampleBuffer (chunk, 0, count))
                return "cannot write a temporary file in " + wav.getParentDirectory().getFullPathName().quoted() + " (disk full?)";
        }

        // The writer is destroyed on return, which completes the header and closes the file before
        // the renderer opens it.
        return {};
    }
}

FileExport::FileExport() : juce::Thread ("export")
{
}

FileExport::~FileExport()
{
    // run() watches this flag, not the thread's own exit signal, so it must be set before the
    // wait. The wait belongs here because run() uses members that are destroyed next.
    cancel();
    stopThread (30000);
}

juce::String FileExport::render (const juce::File& inputFile, const juce::File& outputFile, const juce::MemoryBlock& presetState,
                                 std::optional<RenderOptions::SampleFormat> format, std::atomic<juce::int64>& progressDone,
                                 const std::atomic<bool>* cancel)
{
    // The checks on the output come first, so a request that cannot succeed costs no decoding.
    if (FileRenderer::formatForOutput (outputFile) == nullptr)
        return "cannot tell the format of " + outputFile.getFileName().quoted() + ": use a .wav, .aiff or .flac name";

    if (FileRenderer::bitDepthFor (outputFile, format) == 0)
        return "float samples cannot be stored in " + outputFile.getFileExtension() + " files";

    if (inputFile == outputFile)
        return "the export would replace its own source file";

    auto from = inputFile;
    // Declared outside the block below so that the decoded file exists until the renderer is done;
    // TemporaryFile deletes it when this goes out of scope.
    std::unique_ptr<juce::TemporaryFile> decoded;

    // A length of 0 for a file that exists is taken to mean that the renderer does not read it. A
    // missing file skips decoding and is left to the renderer.
    if (inputFile.existsAsFile() && FileRenderer::lengthOf (inputFile) == 0)
    {
        decoded = std::make_unique<juce::TemporaryFile> (".wav");
        from = decoded->getFile();

        if (const auto problem = decodeForTheRenderer (inputFile, from, cancel); problem.isNotEmpty())
            return problem;
    }

    // The renderer's defaults: the options a command line without any gives.
    RenderOptions options;
    options.sampleFormat = format;
    juce::StringArray warnings;
    const FileRenderer renderer (options, presetState);
    const auto failure = renderer.render (from, outputFile, progressDone, warnings, cancel);
    return failure ? failure->message : juce::String();
}

juce::String FileExport::start (const juce::File& inputFile, const juce::MemoryBlock& bytes, const juce::File& outputFile,
                                const juce::MemoryBlock& presetState, std::optional<RenderOptions::SampleFormat> format)
{
    // After run() has set finished, the thread may live for a moment longer; that does not count
    // as a running export.
    if (isThreadRunning() && ! finished.load())
        return "an export is running already";

    // Waits out that last moment, because the members set below are plain ones that run() reads
    // without a lock.
    stopThread (1000);
    // Copied as new blocks: the framework's assignment of an empty block hands memcpy a null
    // pointer, which the sanitizers rightly object to.
    input = inputFile;
    inputBytes = juce::MemoryBlock (bytes);
    output = outputFile;
    preset = juce::MemoryBlock (presetState);
    sampleFormat = format;
    progress = 0;
    // Together with progress at 0, this makes getProgress() return 0 until run() knows the real
    // length.
    total = 1;
    cancelled = false;
    finished = false;

    {
        std::lock_guard lock (resultLock);
        // A result nobody has taken is dropped, or it would be reported as that of the new export.
        result.reset();
    }

    startThread();
    return {};
}

double FileExport::getProgress() const
{
    // 48000 of 192000 samples give 0.25. The limits keep the figure within 0 to 1 should the count
    // pass the total.
    return juce::jlimit (0.0, 1.0, (double) progress.load() / (double) juce::jmax ((juce::int64) 1, total.load()));
}

std::optional<juce::String> FileExport::takeResult()
{
    std::lock_guard lock (resultLock);
    // The exchange empties the member under the lock, so a result is handed out once.
    return std::exchange (result, std::nullopt);
}

void FileExport::run()
{
    juce::String problem;
    // Lives to the end of run(), so the temporary file outlasts the render that reads it.
    std::unique_ptr<juce::TemporaryFile> source;
    auto from = input;

    // Audio held in memory (the demo loop) is rendered from a file of its own, removed after.
    if (inputBytes.getSize() > 0)
    {
        source = std::make_unique<juce::TemporaryFile> (".wav");
        from = source->getFile();

        if (! from.replaceWithData (inputBytes.getData(), inputBytes.getSize()))
            problem = "cannot write a temporary file in " + from.getParentDirectory().getFullPathName().quoted();
    }

    if (problem.isEmpty())
    {
        // Its length as the renderer reads it, or, for a file it does not read, as decoded.
        auto length = FileRenderer::lengthOf (from);

        if (length == 0)
            if (auto opened = AudioFileOpener::open (from); opened.reader != nullptr)
                length = opened.reader->lengthInSamples;

        total = juce::jmax ((juce::int64) 1, length);
        // Called even when the length is unknown, so that render() itself finds the words for what
        // is wrong with the input.
        problem = render (from, output, preset, sampleFormat, progress, &cancelled);
    }

    {
        std::lock_guard lock (resultLock);
        result = problem;
    }

    // Set after the result is stored: whoever sees finished as true finds the result in place.
    finished = true;
}
