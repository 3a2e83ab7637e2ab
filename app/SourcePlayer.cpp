/*
 * Plays an audio file, with an optional sidechain file, in place of the device's inputs. Callers
 * leave new streams and a start position under configLock and raise requestGeneration; the reader
 * thread takes them over, converts them to the device's rate and queues them in a FIFO that
 * replace() empties block by block. Three generation counters keep the sides in step: the reader
 * publishes the request it has served, the audio thread drops the old queue and confirms, and only
 * then is new audio written. prepareToReplace() must run first, as it creates the FIFO and starts
 * the thread.
 */
#include "app/SourcePlayer.h"

#include "app/AudioFileOpener.h"
#include "app/DemoLoop.h"

#include <cmath>

namespace
{
    const juce::MemoryBlock& demoLoopWav()
    {
        // Built once and kept until the program ends, because the stream made in useDemoLoop()
        // reads this block in place instead of copying it.
        static const auto bytes = DemoLoop::asWav();
        return bytes;
    }
}

SourcePlayer::SourcePlayer() : juce::Thread ("source reader")
{
}

SourcePlayer::~SourcePlayer()
{
    // The reader uses the streams, the FIFO and the buffers, so it has to end before any of them
    // is destroyed.
    stopThread (10000);
}

//==============================================================================
std::unique_ptr<SourcePlayer::Stream> SourcePlayer::streamOf (std::unique_ptr<juce::AudioFormatReader> reader, const juce::File& file)
{
    auto stream = std::make_unique<Stream>();
    stream->file = file;
    // The reader must not be null, and its properties are read before it is moved into the stream.
    stream->channels = (int) reader->numChannels;
    stream->rate = reader->sampleRate;
    stream->length = reader->lengthInSamples;
    stream->reader = std::move (reader);
    return stream;
}

// Publishes what the caller has set while holding configLock. The counter rises under the lock, so
// serveRequest() finds the pending fields and the generation that belongs to them together. The
// lock is released here, so callers must not touch guarded fields afterwards. Clearing finished
// lets the new request win over a rewind still due from an earlier end.
void SourcePlayer::request (std::unique_lock<std::mutex>& lock)
{
    finished = false;
    requestGeneration.fetch_add (1, std::memory_order_acq_rel);
    lock.unlock();
    notify();
}

void SourcePlayer::setMainStream (std::unique_ptr<Stream> stream, Kind newKind)
{
    std::unique_lock lock (configLock);
    playing = false;
    // A copy without the reader, for questions about file, rate and length. The real stream passes
    // to the reader thread, so other threads look only at this one.
    shownMain = stream != nullptr ? std::make_shared<const Stream> (Stream { nullptr, stream->file, stream->channels,
                                                                              stream->rate, stream->length })
                                  : nullptr;

    // The sidechain keeps to the renderer's rule: the same sample rate as the input.
    if (stream != nullptr && shownSidechain != nullptr && shownSidechain->rate != stream->rate)
    {
        pendingSidechain = nullptr;
        sidechainChanged = true;
        shownSidechain = nullptr;
        problem = "The sidechain file was set aside: its sample rate differs from the new source's.";
    }

    pendingMain = std::move (stream);
    // The flag is needed beside the pointer because null is itself a valid new value, the device's
    // input. A stream still pending from an earlier request is simply replaced.
    mainChanged = true;
    requestedStart = 0;
    kind = newKind;
    request (lock);
}

void SourcePlayer::useDeviceInput()
{
    setMainStream (nullptr, Kind::deviceInput);
}

juce::String SourcePlayer::useDemoLoop()
{
    auto opened = AudioFileOpener::open (std::make_unique<juce::MemoryInputStream> (demoLoopWav(), false), DemoLoop::name());

    // A source that fails to open leaves the current one playing, as nothing has been changed yet.
    if (opened.reader == nullptr)
        return opened.problem;

    setMainStream (streamOf (std::move (opened.reader), {}), Kind::demoLoop);
    return {};
}

juce::String SourcePlayer::useFile (const juce::File& file)
{
    auto opened = AudioFileOpener::open (file);

    if (opened.reader == nullptr)
        return opened.problem;

    setMainStream (streamOf (std::move (opened.reader), file), Kind::file);
    return {};
}

juce::String SourcePlayer::useSidechainFile (const juce::File& file)
{
    // Opened before the lock is taken, so slow file access does not hold up the other users of
    // configLock.
    auto opened = AudioFileOpener::open (file);

    if (opened.reader == nullptr)
        return opened.problem;

    std::unique_lock lock (configLock);

    // Without a main source any rate is accepted here; setMainStream() compares the two when a
    // source arrives.
    if (shownMain != nullptr && opened.reader->sampleRate != shownMain->rate)
        return "Cannot use " + file.getFileName().quoted() + " as the sidechain: its sample rate ("
               + juce::String (opened.reader->sampleRate, 0) + " Hz) differs from the source's ("
               + juce::String (shownMain->rate, 0) + " Hz), and they must be the same.";

    auto stream = streamOf (std::move (opened.reader), file);
    shownSidechain = std::make_shared<const Stream> (Stream { nullptr, file, stream->channels, stream->rate, stream->length });
    pendingSidechain = std::move (stream);
    sidechainChanged = true;

    // Heard from where the source is now, in step with it.
    requestedStart = (juce::int64) std::llround (getPositionSeconds() * (shownMain != nullptr ? shownMain->rate : 0.0));
    request (lock);
    return {};
}

void SourcePlayer::clearSidechain()
{
    std::unique_lock lock (configLock);
    shownSidechain = nullptr;
    pendingSidechain = nullptr;
    // The flag with a null pending stream tells the reader to let go of its sidechain. Main and
    // sidechain share one queue, so the whole queue is made again from the current position.
    sidechainChanged = true;
    requestedStart = (juce::int64) std::llround (getPositionSeconds() * (shownMain != nullptr ? shownMain->rate : 0.0));
    request (lock);
}

void SourcePlayer::play()
{
    if (kind.load() != Kind::deviceInput)
        playing = true;
}

void SourcePlayer::stop()
{
    // Only the flag changes: the queue and framesConsumed stay as they are, so play() goes on from
    // the same frame.
    playing = false;
}

void SourcePlayer::setLooping (bool shouldLoop)
{
    // The reader follows the choice at the file's end. Only an end already queued is read
    // again, so that the loop goes on; otherwise playing goes on without a gap.
    std::unique_lock lock (configLock);
    looping = shouldLoop;

    // An endDeviceFrame of 0 or more means the last frames are already queued without a loop after
    // them.
    if (shouldLoop && endDeviceFrame.load() >= 0 && shownMain != nullptr)
    {
        requestedStart = (juce::int64) std::llround (getPositionSeconds() * shownMain->rate);
        request (lock);
    }
}

void SourcePlayer::seekSeconds (double seconds)
{
    std::unique_lock lock (configLock);

    if (shownMain == nullptr)
        return;

    // Keeps the start on an existing frame: with 48000 frames at 48000 Hz, a seek to 2 s gives
    // 96000 and is limited to 47999. An empty file gives 0.
    requestedStart = juce::jlimit ((juce::int64) 0, juce::jmax ((juce::int64) 0, shownMain->length - 1),
                                   (juce::int64) std::llround (seconds * shownMain->rate));
    request (lock);
}

juce::File SourcePlayer::getFile() const
{
    std::lock_guard lock (configLock);
    return shownMain != nullptr ? shownMain->file : juce::File();
}

juce::File SourcePlayer::getSidechainFile() const
{
    std::lock_guard lock (configLock);
    return shownSidechain != nullptr ? shownSidechain->file : juce::File();
}

double SourcePlayer::getLengthSeconds() const
{
    std::lock_guard lock (configLock);
    return shownMain != nullptr ? (double) shownMain->length / shownMain->rate : 0.0;
}

double SourcePlayer::getPositionSeconds() const
{
    // Called with configLock held by this class's own requests, or without it by the bar;
    // it reads only what needs no lock, except for a request not yet served.
    const auto generation = requestGeneration.load (std::memory_order_acquire);
    const auto rate = startFileRate.load();

    // Until both the reader and the audio thread have reached the newest request, the start frame
    // and the consumed count may belong to an older one, so the requested position is reported
    // instead.
    if (readerGeneration.load (std::memory_order_acquire) != generation
        || consumerGeneration.load (std::memory_order_acquire) != generation || rate <= 0.0)
        return rate > 0.0 ? (double) requestedStart.load() / rate : 0.0;

    const auto device = deviceRate.load();
    // The start is counted in file frames and the progress in device frames, so each is divided by
    // its own rate. Starting at frame 44100 of a 44100 Hz file, 24000 frames consumed at 48000 Hz
    // give 1.0 + 0.5 = 1.5 s.
    auto seconds = (double) startFileFrame.load() / rate + (device > 0.0 ? (double) framesConsumed.load() / device : 0.0);
    const auto length = (double) lengthFileFrames.load() / rate;

    // framesConsumed keeps growing through loops, so the position is wrapped: 1.5 s in a file of
    // 1.2 s is shown as 0.3 s.
    if (length > 0.0)
        seconds = std::fmod (seconds, length);

    return seconds;
}

juce::String SourcePlayer::takeProblem()
{
    std::lock_guard lock (configLock);
    // Hands the message over once; the next call returns an empty string until another problem
    // occurs.
    return std::exchange (problem, {});
}

//==============================================================================
void SourcePlayer::prepareToReplace (double sampleRate, int maximumBlockSize, int mainInputs, int sidechainInputs)
{
    // The device is stopped: neither the audio thread nor (once stopped) the reader touches
    // what is reallocated here.
    stopThread (10000);

    std::unique_lock lock (configLock);
    // Taken before deviceRate changes, because the frames consumed so far were counted at the old
    // rate.
    const auto position = getPositionSeconds();

    deviceRate = sampleRate;
    mainChannels = mainInputs;
    sidechainChannels = sidechainInputs;

    replacement.setSize (fifoChannels, juce::jmax (1, maximumBlockSize));
    replacement.clear();

    // A second ahead, and at least a few blocks.
    const auto capacity = juce::jmax ((int) std::ceil (sampleRate), 8 * maximumBlockSize, 4 * chunkFrames);
    // AbstractFifo keeps one slot free to tell full from empty, hence one more than the capacity.
    fifo = std::make_unique<juce::AbstractFifo> (capacity + 1);
    fifoBuffer.setSize (fifoChannels, capacity + 1);
    chunk.setSize (fifoChannels, chunkFrames);

    // What was queued at the old rate is dropped: the reader starts again where it was.
    readerGeneration = 0;
    consumerGeneration = 0;
    servedGeneration = 0;
    requestGeneration = 0;

    if (shownMain != nullptr)
        requestedStart = (juce::int64) std::llround (position * shownMain->rate);

    // With every counter at 0 this raises the request to 1, so the restarted thread has something
    // to serve even if the source is unchanged, and frames is started for the new device rate.
    request (lock);
    startThread();
}

void SourcePlayer::replacementStopped()
{
}

// Called for each block on the audio thread, so it takes no lock and allocates nothing. It returns
// null, leaving numChannels as it was, when there is nothing to put in place of the device's
// inputs.
const float* const* SourcePlayer::replace (const float* const* deviceInputs, int& numChannels, int numSamples) noexcept
{
    const auto mainCount = mainChannels.load (std::memory_order_relaxed);
    const auto sidechainCount = sidechainChannels.load (std::memory_order_relaxed);

    if (fifo == nullptr)
        return nullptr;

    // A request served: what was queued before it is dropped.
    const auto generation = readerGeneration.load (std::memory_order_acquire);

    // Done before the early return below, so that the reader's wait for this confirmation also
    // ends while the device's input is the source. The reader writes nothing until
    // consumerGeneration is stored, so everything ready here is old.
    if (generation != consumerGeneration.load (std::memory_order_relaxed))
    {
        fifo->finishedRead (fifo->getNumReady());
        framesConsumed.store (0, std::memory_order_relaxed);
        streaming = false;
        consumerGeneration.store (generation, std::memory_order_release);
    }

    if (kind.load (std::memory_order_relaxed) == Kind::deviceInput || mainCount < 1 || numSamples > replacement.getNumSamples())
        return nullptr;

    // The sidechain's two channels only when the processor has a sidechain bus.
    const auto channelsUsed = sidechainCount > 0 ? fifoChannels : 2;
    int framesRead = 0;

    // Nothing plays while a newer request waits to be served.
    if (playing.load (std::memory_order_relaxed) && generation == requestGeneration.load (std::memory_order_acquire))
    {
        auto consumed = framesConsumed.load (std::memory_order_relaxed);
        // Counted in device frames from the served start, like framesConsumed, or -1 while no end
        // is queued. With end at 10000 and 9800 consumed, a block of 512 wants only 200 frames;
        // the other 312 become silence.
        const auto end = endDeviceFrame.load (std::memory_order_acquire);
        auto wanted = numSamples;

        if (end >= 0)
            wanted = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, end - consumed);

        // Playing starts with a whole block, so that it starts where a block does.
        const auto ready = fifo->getNumReady();
        // With 300 of 512 frames ready, a start is put off and the block stays silent, but playing
        // already under way uses the 300 and fills up with silence.
        const auto startsNow = streaming || ready >= wanted;
        streaming = startsNow;
        // The slots are given back when scope is destroyed at the end of this block, after the
        // copying. The ready frames may wrap round the end of the buffer, hence two parts.
        const auto scope = fifo->read (startsNow ? juce::jmin (wanted, ready) : 0);

        for (int c = 0; c < channelsUsed; ++c)
        {
            auto* destination = replacement.getWritePointer (c);

            if (scope.blockSize1 > 0)
                juce::FloatVectorOperations::copy (destination, fifoBuffer.getReadPointer (c, scope.startIndex1), scope.blockSize1);

            if (scope.blockSize2 > 0)
                juce::FloatVectorOperations::copy (destination + scope.blockSize1, fifoBuffer.getReadPointer (c, scope.startIndex2),
                                                   scope.blockSize2);
        }

        framesRead = scope.blockSize1 + scope.blockSize2;
        consumed += framesRead;
        framesConsumed.store (consumed, std::memory_order_relaxed);

        if (end >= 0 && consumed >= end)
        {
            // The audio thread only signals the end; run() sees finished and asks for the rewind,
            // which needs the lock.
            playing.store (false, std::memory_order_relaxed);
            finished.store (true, std::memory_order_release);
        }
    }
    else
    {
        // Makes the next start wait for a whole block again.
        streaming = false;
    }

    // Silence where nothing was read (stopped, waiting, or past the end).
    if (framesRead < numSamples)
        for (int c = 0; c < channelsUsed; ++c)
            juce::FloatVectorOperations::clear (replacement.getWritePointer (c, framesRead), numSamples - framesRead);

    // Onto the processor's channels: a mono bus takes the mean of the two.
    auto* mainLeft = replacement.getWritePointer (0);
    auto* mainRight = replacement.getWritePointer (1);

    if (mainCount == 1)
    {
        // Summed in place and halved: 0.8 and 0.2 give 0.5.
        juce::FloatVectorOperations::add (mainLeft, mainRight, numSamples);
        juce::FloatVectorOperations::multiply (mainLeft, 0.5f, numSamples);
    }

    replacementPointers[0] = mainLeft;
    replacementPointers[1] = mainRight;
    // The sidechain follows directly after the main channels. A mono main bus with a stereo
    // sidechain uses indices 0, 1 and 2, so the sidechain's left takes the place of mainRight.
    auto count = juce::jmin (mainCount, 2);

    if (sidechainCount > 0)
    {
        auto* sideLeft = replacement.getWritePointer (2);
        auto* sideRight = replacement.getWritePointer (3);

        if (hasSidechain.load (std::memory_order_relaxed))
        {
            if (sidechainCount == 1)
            {
                juce::FloatVectorOperations::add (sideLeft, sideRight, numSamples);
                juce::FloatVectorOperations::multiply (sideLeft, 0.5f, numSamples);
            }

            replacementPointers[(size_t) count] = sideLeft;

            if (sidechainCount > 1)
                replacementPointers[(size_t) count + 1] = sideRight;
        }
        else
        {
            // Without a sidechain file the sidechain stays the device's own inputs.
            const auto deviceChannels = numChannels;

            // The device's sidechain inputs begin at mainCount, while the output position begins
            // at count, which is at most 2. Where the device has no such channel, the
            // replacement's own channel is used, so no pointer is null.
            for (int c = 0; c < juce::jmin (sidechainCount, 2); ++c)
                replacementPointers[(size_t) (count + c)] = mainCount + c < deviceChannels && deviceInputs != nullptr
                                                                ? deviceInputs[mainCount + c]
                                                                : (c == 0 ? sideLeft : sideRight);
        }

        count += juce::jmin (sidechainCount, 2);
    }

    numChannels = count;
    return replacementPointers.data();
}

//==============================================================================
void SourcePlayer::serveRequest()
{
    std::unique_lock lock (configLock);
    const auto generation = requestGeneration.load (std::memory_order_acquire);

    if (generation == servedGeneration)
        return;

    // From here on the streams belong to the reader thread alone, so they can be read without the
    // lock.
    if (mainChanged)
        main = std::move (pendingMain);

    if (sidechainChanged)
        sidechain = std::move (pendingSidechain);

    mainChanged = sidechainChanged = false;
    const auto start = requestedStart.load();
    servedGeneration = generation;
    // Released before frames is started, so that file access does not block callers.
    lock.unlock();

    const auto device = deviceRate.load();
    outputFramesMade = 0;
    endQueued = readFailed = false;

    if (main != nullptr && device > 0.0)
        frames.start (*main, sidechain.get(), start, device);

    startFileFrame = main != nullptr ? frames.getStartFrame() : 0;
    startFileRate = main != nullptr ? main->rate : 0.0;
    lengthFileFrames = main != nullptr ? main->length : 0;
    // This and the other values of the new start are stored before readerGeneration; its release
    // store makes them visible to a thread that sees the new generation.
    endDeviceFrame = -1;
    hasSidechain = sidechain != nullptr;
    readerGeneration.store (generation, std::memory_order_release);

    // Nothing new goes into the FIFO before the audio thread has dropped what was there. With
    // the device stopped that waits until it starts again (or a newer request comes).
    while (consumerGeneration.load (std::memory_order_acquire) != generation
           && requestGeneration.load (std::memory_order_acquire) == generation && ! threadShouldExit())
        wait (10);
}

// Queues one chunk and returns whether to try for another. It asks for room for a full chunk, so
// whatever the read returns fits.
bool SourcePlayer::fill()
{
    if (main == nullptr || fifo == nullptr || endQueued || readFailed || deviceRate.load() <= 0.0
        || fifo->getFreeSpace() < chunkFrames)
        return false;

    // The loop choice is read for each chunk, so a change applies from the next chunk made, not to
    // audio already queued.
    const auto made = frames.read (chunk, chunkFrames, looping.load());

    // A negative count is a failed read; run() reports it, and reading rests until the next
    // request.
    if (made < 0)
    {
        readFailed = true;
        return false;
    }

    endQueued = frames.hasEnded();
    const auto scope = fifo->write (made);

    for (int c = 0; c < fifoChannels; ++c)
    {
        if (scope.blockSize1 > 0)
            fifoBuffer.copyFrom (c, scope.startIndex1, chunk, c, 0, scope.blockSize1);

        if (scope.blockSize2 > 0)
            fifoBuffer.copyFrom (c, scope.startIndex2, chunk, c, scope.blockSize1, scope.blockSize2);
    }

    // Starts from 0 with each request, which is why the total can serve as endDeviceFrame.
    outputFramesMade += made;

    if (endQueued)
        endDeviceFrame.store (outputFramesMade, std::memory_order_release);

    return made > 0;
}

// Each round serves a request, rewinds after a finished end, then fills the FIFO until it has no
// room for a chunk, the source ends or a newer request arrives.
void SourcePlayer::run()
{
    while (! threadShouldExit())
    {
        serveRequest();

        // Played to the end without looping: back to the start, stopped.
        if (finished.exchange (false))
        {
            std::unique_lock lock (configLock);
            requestedStart = 0;
            request (lock);
            // Goes straight back to serve the rewind just requested.
            continue;
        }

        while (! threadShouldExit() && requestGeneration.load() == servedGeneration && fill())
        {
        }

        if (readFailed && ! endQueued)
        {
            std::unique_lock lock (configLock);
            playing = false;
            problem = "Cannot read " + (main->file != juce::File() ? main->file.getFileName().quoted() : DemoLoop::name().quoted())
                      + " any more: the file was moved, deleted or damaged. Playing stopped.";
            // Marks the failure as reported, so the message is set once; serveRequest() clears
            // both flags for the next try.
            endQueued = true;
            continue;
        }

        // Gives the audio thread time to empty the FIFO; notify() in request() ends the wait
        // early.
        wait (5);
    }
}
