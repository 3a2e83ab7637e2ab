/*
 * Renders one audio file through the plug-in's processor. The input and any sidechain are
 * validated before the processor is built, configured and prepared, and pre-roll silence is run
 * through it and discarded. Three buffers then circulate between three threads: a reader fills
 * them, the calling thread processes them in place, and a writer stores them and hands them back.
 * Each queue ends with an empty piece, which is how the next thread learns to stop. Errors inside
 * the threads are only recorded, then reported after both have been joined, and the target file is
 * replaced as the very last step.
 */
#include "cli/FileRenderer.h"

#include "cli/BlockingQueue.h"
#include "cli/ParameterAssignment.h"
#include "cli/RenderPlayHead.h"
#include "cli/TruncationProbe.h"
#include "processor/BitCrusherAudioProcessor.h"

#include <algorithm>
#include <thread>

// Returns a new processor that the caller owns; render() wraps it in a unique_ptr.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    // The input formats: WAV, AIFF and FLAC. Creating readers is thread-safe.
    struct Readers : juce::AudioFormatManager
    {
        Readers()
        {
            // The manager takes ownership of each format. The flag marks WAV as the default one.
            registerFormat (new juce::WavAudioFormat(), true);
            registerFormat (new juce::AiffAudioFormat(), false);
            registerFormat (new juce::FlacAudioFormat(), false);
        }
    };

    Readers& readers()
    {
        // Built on first use, and C++ guarantees a single initialisation even if several threads
        // arrive together.
        static Readers manager;
        return manager;
    }

    // Reads and writes in large pieces: the file system sees few calls, the threads few hand-overs.
    constexpr int samplesPerChunk = 65536;
    // Three chunks let the reader, the processing loop and the writer each hold one at the same
    // time. It also bounds memory: with none empty, the reader waits.
    constexpr int numberOfChunks = 3;
    constexpr size_t outputBufferBytes = 1 << 20;

    juce::String quoted (const juce::File& file)
    {
        return "\"" + file.getFullPathName() + "\"";
    }
}

// Both arguments are kept as references, so the options and the preset must outlive the renderer.
FileRenderer::FileRenderer (const RenderOptions& renderOptions, const juce::MemoryBlock& presetBlob)
    : options (renderOptions), preset (presetBlob)
{
}

// The returned format is a static object shared by all callers, who must not delete it. The
// extension is compared in lower case, so "Mix.WAV" gives WAV.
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

// Without a requested format, .wav gives 32 and .flac gives 24. An explicit float32 for .aiff or
// .flac gives 0, as does an unknown extension.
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
    // An empty file also gives 0, so the result alone doesn't tell empty from unreadable.
    return reader != nullptr ? reader->lengthInSamples : 0;
}

std::optional<FileRenderer::Failure> FileRenderer::render (const juce::File& input, const juce::File& output,
                                                           std::atomic<juce::int64>& progress,
                                                           juce::StringArray& warnings,
                                                           const std::atomic<bool>* cancelled) const
{
    // A null pointer means the render cannot be cancelled.
    const auto isCancelled = [cancelled] { return cancelled != nullptr && cancelled->load(); };

    if (! input.existsAsFile())
        return Failure { 1, "cannot read input " + quoted (input) + ": no such file" };

    std::unique_ptr<juce::AudioFormatReader> reader (readers().createReaderFor (input));

    if (reader == nullptr)
        return Failure { 1, "cannot read input " + quoted (input) + ": not a WAV, AIFF or FLAC audio file (or unreadable)" };

    const auto numChannels = (int) reader->numChannels;
    const auto sampleRate = reader->sampleRate;

    // This limit, with the same one on the sidechain, is what lets the four channel pointers in
    // the processing loop suffice.
    if (numChannels < 1 || numChannels > 2)
        return Failure { 1, "input " + quoted (input) + " has " + juce::String (numChannels)
                              + " channels; only mono and stereo are supported" };

    if (sampleRate <= 0.0)
        return Failure { 1, "input " + quoted (input) + " has no valid sample rate" };

    // The sidechain, when given: read alongside, as long as the input (silence after its end).
    std::unique_ptr<juce::AudioFormatReader> sidechainReader;
    int sidechainChannels = 0;

    if (options.sidechainFile.isNotEmpty())
    {
        // A relative name is resolved against the working directory; an absolute path is taken as
        // it is.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.sidechainFile);

        if (! file.existsAsFile())
            return Failure { 1, "cannot read sidechain " + quoted (file) + ": no such file" };

        sidechainReader.reset (readers().createReaderFor (file));

        if (sidechainReader == nullptr)
            return Failure { 1, "cannot read sidechain " + quoted (file) + ": not a WAV, AIFF or FLAC audio file (or unreadable)" };

        sidechainChannels = (int) sidechainReader->numChannels;

        if (sidechainChannels < 1 || sidechainChannels > 2)
            return Failure { 1, "sidechain " + quoted (file) + " has " + juce::String (sidechainChannels)
                                  + " channels; only mono and stereo are supported" };

        // Both files are read at the same sample positions with no resampling, so differing rates
        // would let them drift apart.
        if (sidechainReader->sampleRate != sampleRate)
            return Failure { 1, "sidechain " + quoted (file) + " has a sample rate of " + juce::String (sidechainReader->sampleRate)
                                  + " Hz, the input " + quoted (input) + " one of " + juce::String (sampleRate)
                                  + " Hz: they must be the same" };
    }

    // A file cut short is rendered as far as it goes: never padded with invented silence.
    const auto length = TruncationProbe::framesPresent (input, *reader);

    if (length < reader->lengthInSamples)
        warnings.add ("input " + quoted (input) + " holds " + juce::String (length) + " samples but its header announces "
                      + juce::String (reader->lengthInSamples) + "; rendering the " + juce::String (length) + " present");

    // The processor, made exactly as a host makes it.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    // A borrowed pointer to the concrete type, needed for its parameters and random seed; the
    // unique_ptr above keeps ownership.
    auto* processor = dynamic_cast<BitCrusherAudioProcessor*> (created.get());
    jassert (processor != nullptr);

    // The preset goes first so that the individual assignments after it override what it sets.
    if (preset.getSize() > 0)
        processor->setStateInformation (preset.getData(), (int) preset.getSize());

    for (const auto& assignment : options.assignments)
        ParameterAssignment::apply (processor->parameters, assignment);

    // Tests whether a seed was given, not its value, so a seed of 0 is applied too.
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

    // This has to follow setPlayConfigDetails(), which leaves only the main buses enabled. Input
    // bus 1 then takes the sidechain's mono or stereo layout, before prepareToPlay() sees the
    // final arrangement.
    if (sidechainReader != nullptr)
    {
        auto layout = processor->getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::canonicalChannelSet (sidechainChannels);
        processor->setBusesLayout (layout);
    }

    processor->prepareToPlay (sampleRate, blockSize);

    // The result is written beside the output and moved into place only when complete.
    juce::TemporaryFile temporary (output);
    // Declared after the temporary file, so on an early return the stream or writer closes first
    // and the temporary file can then be deleted.
    auto stream = temporary.getFile().createOutputStream (outputBufferBytes);

    if (stream == nullptr || stream->failedToOpen())
        return Failure { 1, "cannot write to folder " + quoted (output.getParentDirectory()) };

    auto* format = formatForOutput (output);
    const auto bits = bitDepthFor (output, options.sampleFormat);
    // Kept so the stream's status can still be queried once the writer owns it.
    auto* rawStream = stream.get();
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (rawStream, sampleRate, (unsigned int) numChannels,
                                                                              bits, {}, 0));

    if (writer == nullptr)
        return Failure { 1, "cannot write " + juce::String (bits) + "-bit " + format->getFormatName() + " at "
                              + juce::String (sampleRate) + " Hz to " + quoted (output) };

    // The writer now owns the stream and will delete it. When creation fails the stream stays
    // ours, which is why the release waits until after the check.
    stream.release();

    juce::MidiBuffer midi;
    // Counts pre-roll as well as input, so the play head doesn't restart at the first input
    // sample: with 4410 pre-roll samples, the input begins at position 4410.
    juce::int64 samplesProcessed = 0;

    // Processes one block of the stream, at the sample position that follows the last one.
    auto processBlock = [&] (juce::AudioBuffer<float>& block)
    {
        if (playHead != nullptr)
            playHead->setSamplesProcessed (samplesProcessed);

        processor->processBlock (block, midi);
        samplesProcessed += block.getNumSamples();
    };

    // At 44100 Hz, 0.1 seconds gives 4410 samples: with blocks of 512, eight full blocks (4096)
    // and a last one of 314.
    const auto prerollSamples = (juce::int64) std::llround (options.prerollSeconds * sampleRate);
    juce::AudioBuffer<float> silence (numChannels, blockSize);

    for (juce::int64 done = 0; done < prerollSamples; done += blockSize)
    {
        const auto numSamples = (int) std::min<juce::int64> (blockSize, prerollSamples - done);
        // Shrinks the buffer for the last block without reallocating. It is cleared on every pass
        // because the processor works in place and leaves its output there.
        silence.setSize (numChannels, numSamples, false, false, true);
        silence.clear();
        processBlock (silence);
    }

    auto automation = options.automation;
    // A stable sort keeps events with equal times in their given order, so the later one for the
    // same parameter wins. The options are const, hence the copy.
    std::stable_sort (automation.begin(), automation.end(),
                      [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
    auto nextEvent = automation.begin();

    // Reading, processing and writing overlap: a reader thread fills chunks of whole blocks
    // ahead, this thread processes them block by block in place, and a writer thread writes
    // them behind. The blocks, and so the sound, are exactly those of a block-by-block loop.
    struct Piece
    {
        int chunk = -1; // -1: no more pieces
        juce::int64 start = 0;
        int length = 0;
    };

    // The largest multiple of the block size within samplesPerChunk, but at least one block: 512
    // gives 65536, 1000 gives 65000, and 100000 gives 100000. Being a multiple, it leaves a short
    // block only at the end of the input.
    const auto chunkLength = blockSize * juce::jmax (1, samplesPerChunk / blockSize);
    std::vector<juce::AudioBuffer<float>> chunks;

    for (int i = 0; i < numberOfChunks; ++i)
        chunks.emplace_back (numChannels, chunkLength);

    // A chunk index travels from emptyChunks to readPieces to processedPieces and back. Whoever
    // popped it last is the only one to touch that buffer, so the samples need no lock.
    BlockingQueue<int> emptyChunks;
    BlockingQueue<Piece> readPieces, processedPieces;
    // Written only by the reader thread and read here only after its join, so it needs no atomic.
    // -1 means no failure, since 0 is a valid position.
    juce::int64 readFailedAt = -1;
    std::atomic<bool> writeFailed { false };

    for (int i = 0; i < numberOfChunks; ++i)
        emptyChunks.push (i);

    std::thread readerThread ([&]
    {
        for (juce::int64 start = 0; start < length && ! isCancelled(); start += chunkLength)
        {
            const auto chunk = emptyChunks.pop();
            const auto numSamples = (int) std::min<juce::int64> (chunkLength, length - start);

            // The last flag asks for the right channel, which a mono buffer doesn't have.
            if (! reader->read (&chunks[(size_t) chunk], 0, numSamples, start, true, numChannels > 1))
            {
                readFailedAt = start;
                break;
            }

            readPieces.push ({ chunk, start, numSamples });
        }

        // Sent however the loop ended, be it end of input, cancellation or a failed read;
        // otherwise the processing loop would wait forever.
        readPieces.push ({});
    });

    std::thread writerThread ([&]
    {
        for (auto piece = processedPieces.pop(); piece.chunk >= 0; piece = processedPieces.pop())
        {
            // After a failure or cancellation nothing more is written, but pieces are still taken
            // and their chunks returned. Stopping here would leave the reader waiting for an empty
            // chunk.
            if (! writeFailed && ! isCancelled() && ! writer->writeFromAudioSampleBuffer (chunks[(size_t) piece.chunk], 0, piece.length))
                writeFailed = true;

            progress += piece.length;
            emptyChunks.push (piece.chunk);
        }
    });

    // One buffer is enough, as only this thread uses it and it is refilled for each piece. Without
    // a sidechain it has no channels and no samples.
    juce::AudioBuffer<float> sidechain (sidechainChannels, sidechainReader != nullptr ? chunkLength : 0);
    auto sidechainFailed = false;

    for (auto piece = readPieces.pop(); piece.chunk >= 0; piece = readPieces.pop())
    {
        auto& chunk = chunks[(size_t) piece.chunk];

        // Once cancelled, the pieces still read only pass through, back to the reader.
        if (isCancelled())
        {
            processedPieces.push (piece);
            continue;
        }

        // Past its end the reader gives silence.
        if (sidechainReader != nullptr)
            sidechainFailed = ! sidechainReader->read (&sidechain, 0, piece.length, piece.start, true, sidechainChannels > 1) || sidechainFailed;

        for (int offset = 0; offset < piece.length; offset += blockSize)
        {
            const auto position = piece.start + offset;

            // Times count from the start of the input, without pre-roll. At 44100 Hz and blocks of
            // 512, an event at 1 second misses the block at 44032 and is applied before the one at
            // 44544. Several due events are applied together, and those beyond the last block
            // never are.
            for (; nextEvent != automation.end() && (double) position >= nextEvent->seconds * sampleRate; ++nextEvent)
                ParameterAssignment::apply (processor->parameters, nextEvent->assignment);

            // The main channels, then the sidechain's, as the processor's buses lay them out.
            float* channels[4] {};

            for (int c = 0; c < numChannels; ++c)
                channels[c] = chunk.getWritePointer (c);

            for (int c = 0; c < sidechainChannels; ++c)
                channels[numChannels + c] = sidechain.getWritePointer (c);

            // Refers to the existing samples instead of copying them, so the processor's output
            // lands directly in the chunk that the writer receives.
            juce::AudioBuffer<float> block (channels, numChannels + sidechainChannels, offset,
                                            juce::jmin (blockSize, piece.length - offset));
            processBlock (block);
        }

        processedPieces.push (piece);
    }

    // Must come before the joins: the writer leaves its loop only on this empty piece, after
    // writing all those queued ahead of it.
    processedPieces.push ({});
    readerThread.join();
    writerThread.join();

    // Checked first, so a cancelled render reports the cancellation even if a read or write failed
    // as well.
    if (isCancelled())
        return Failure { 1, cancelledMessage() };

    if (readFailedAt >= 0)
        return Failure { 1, "cannot read input " + quoted (input) + " at sample " + juce::String (readFailedAt) };

    if (sidechainFailed)
        return Failure { 1, "cannot read sidechain \"" + options.sidechainFile + "\"" };

    if (writeFailed)
        return Failure { 1, "cannot write " + quoted (temporary.getFile()) + " (disk full?)" };

    processor->releaseResources();
    // Detached while both objects exist, since the play head is destroyed before the processor.
    processor->setPlayHead (nullptr);

    // The status has to be read before the reset, which destroys the stream along with the writer.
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
