#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

/**
    Reads a source file, and a sidechain file alongside it, at the audio device's rate: the
    reader thread's half of the source player.

    Its frames have four channels: the source's left and right (a mono file on both), then
    the sidechain's (silent after its end, or without one). Only the channels that carry a
    signal of their own are read, filtered and resampled; the others are copies or silence. At equal rates the samples pass
    unchanged. Otherwise the framework's windowed-sinc interpolator converts the rate; going
    down to a lower rate, a linear-phase low-pass (Kaiser window, 90 dB) first takes out what
    would fold back into hearing.
*/
class FrameReader
{
public:
    /** An opened file (or the demo loop, which has no file). */
    struct Stream
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::File file;
        int channels = 0;
        double rate = 0.0;
        juce::int64 length = 0;
    };

    static constexpr int numChannels = 4;

    /** Starts reading at a frame of the source (kept within it) for a device rate. The streams
        stay the caller's and must outlive the reading; sidechain may be nullptr. */
    void start (const Stream& source, const Stream* sidechain, juce::int64 startFrame, double deviceRate);

    /** Makes up to numFrames device frames into the start of destination (four channels);
        returns how many, fewer only at the source's end when not looping, or -1 when the
        file could not be read. */
    int read (juce::AudioBuffer<float>& destination, int numFrames, bool looping);

    /** The last frame has been made (not looping). */
    bool hasEnded() const noexcept                   { return ended; }

    /** Where reading started, in source frames. */
    juce::int64 getStartFrame() const noexcept       { return startFrame; }

private:
    bool fillStaging (int framesWanted, bool looping);
    void filterStaging (int start, int count);
    void prepareAntiAlias (double deviceRate);
    bool carriesItsOwn (int channel) const noexcept;
    void copyMonoChannels (juce::AudioBuffer<float>& buffer, int start, int count) const;

    const Stream* main = nullptr;
    const Stream* side = nullptr;
    double ratio = 1.0;                 // source frames per device frame
    juce::int64 startFrame = 0, nextFrame = 0;
    juce::int64 paddedFrames = 0;       // silence fed after the source's end
    juce::int64 framesUsed = 0;         // source frames the interpolator has taken
    bool ended = false;

    juce::AudioBuffer<float> staging;   // source frames read, not yet taken
    int stagingStart = 0, stagingFrames = 0;

    std::array<juce::WindowedSincInterpolator, numChannels> resamplers;
    std::array<juce::dsp::FIR::Filter<float>, numChannels> antiAlias;
    bool antiAliasing = false;
    juce::int64 antiAliasDelay = 0;     // in source frames
};
