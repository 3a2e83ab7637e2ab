#pragma once

#include "app/FrameReader.h"
#include "app/InputReplacement.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

/**
    The application's source of sound: the device's input, the demo loop or an audio file,
    with play, stop, loop and a position, and optionally a second file for the sidechain.

    A reader thread decodes the file ahead of the audio thread at the device's rate
    (FrameReader) and hands it over through a lock-free FIFO. The audio thread only
    copies from that FIFO: it never allocates, locks or waits. When the FIFO has nothing ready
    (a seek not yet served) it plays silence.

    A seek or a new source is a request: the reader serves it, then waits for the audio thread
    to drop what it had queued before, so that nothing of the old position is heard after it.
*/
class SourcePlayer : public InputReplacement,
                     private juce::Thread
{
public:
    enum class Kind { deviceInput, demoLoop, file };

    SourcePlayer();
    ~SourcePlayer() override;

    // On the message thread. Each returns a sentence for the user when the source cannot be
    // used, and then leaves everything as it was; empty when done. A new source starts
    // stopped at its beginning.
    void useDeviceInput();
    juce::String useDemoLoop();
    juce::String useFile (const juce::File& file);
    juce::String useSidechainFile (const juce::File& file);
    void clearSidechain();

    void play();
    void stop();
    void setLooping (bool shouldLoop);
    void seekSeconds (double seconds);

    Kind getKind() const noexcept                 { return kind.load(); }
    bool isPlaying() const noexcept               { return playing.load(); }
    bool isLooping() const noexcept               { return looping.load(); }
    juce::File getFile() const;
    juce::File getSidechainFile() const;
    double getLengthSeconds() const;
    double getPositionSeconds() const;

    /** The processor has sidechain inputs for a sidechain file to reach (the device was opened
        with four inputs). */
    bool canFeedSidechain() const noexcept        { return sidechainChannels.load() > 0; }

    /** How many device frames are decoded ahead of the audio thread. */
    int getFramesAhead() const noexcept           { return fifo != nullptr ? fifo->getNumReady() : 0; }

    /** Every request has been served: what is queued is the current source from its position. */
    bool isSettled() const noexcept
    {
        const auto generation = requestGeneration.load();
        return readerGeneration.load() == generation && consumerGeneration.load() == generation;
    }

    /** The device's rate, 0 before it has started. */
    double getDeviceRate() const noexcept         { return deviceRate.load(); }

    /** A problem met while reading (the file vanished or went bad), once; empty if none. */
    juce::String takeProblem();

    // InputReplacement
    void prepareToReplace (double sampleRate, int maximumBlockSize, int mainChannels, int sidechainChannels) override;
    const float* const* replace (const float* const* deviceInputs, int& numChannels, int numSamples) noexcept override;
    void replacementStopped() override;

private:
    using Stream = FrameReader::Stream;

    static std::unique_ptr<Stream> streamOf (std::unique_ptr<juce::AudioFormatReader>, const juce::File&);
    void run() override;
    void serveRequest();
    bool fill();
    void request (std::unique_lock<std::mutex>&);
    void setMainStream (std::unique_ptr<Stream>, Kind);

    static constexpr int fifoChannels = FrameReader::numChannels; // main left and right, sidechain left and right
    static constexpr int chunkFrames = 512;

    // Read by every thread.
    std::atomic<Kind> kind { Kind::deviceInput };
    std::atomic<bool> playing { false }, looping { true };
    std::atomic<double> deviceRate { 0.0 };
    std::atomic<int> mainChannels { 0 }, sidechainChannels { 0 };

    // Requests, made under configLock by the message thread (or by the reader at a file's end).
    mutable std::mutex configLock;
    std::unique_ptr<Stream> pendingMain, pendingSidechain;
    bool mainChanged = false, sidechainChanged = false;
    std::atomic<juce::int64> requestedStart { 0 };
    std::shared_ptr<const Stream> shownMain, shownSidechain; // what the bar shows
    juce::String problem;
    std::atomic<juce::uint32> requestGeneration { 0 };

    // The reader thread's own.
    std::unique_ptr<Stream> main, sidechain;
    juce::uint32 servedGeneration = 0;
    FrameReader frames;
    juce::AudioBuffer<float> chunk;
    juce::int64 outputFramesMade = 0;
    bool endQueued = false, readFailed = false;

    // Between the reader and the audio thread.
    std::unique_ptr<juce::AbstractFifo> fifo;
    juce::AudioBuffer<float> fifoBuffer;
    std::atomic<juce::uint32> readerGeneration { 0 }, consumerGeneration { 0 };
    std::atomic<juce::int64> startFileFrame { 0 };   // where the served request starts
    std::atomic<double> startFileRate { 0.0 };
    std::atomic<juce::int64> lengthFileFrames { 0 };
    std::atomic<juce::int64> endDeviceFrame { -1 };  // frames after the start where the data ends, -1 while unknown
    std::atomic<juce::int64> framesConsumed { 0 };   // device frames played since the start
    std::atomic<bool> finished { false };
    std::atomic<bool> hasSidechain { false };

    // The audio thread's own.
    juce::AudioBuffer<float> replacement;
    std::array<const float*, fifoChannels> replacementPointers {};
    bool streaming = false; // playing has started since the last stop or request

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourcePlayer)
};
