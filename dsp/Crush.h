#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/Converter.h"
#include "dsp/DcBlocker.h"
#include "dsp/Quantiser.h"
#include "dsp/ModulatedValue.h"
#include "dsp/PendingValue.h"

/**
    The crusher: quantises every sample to a (possibly fractional) bit depth, then holds
    one reduced sample for several sample periods to lower the sample rate.

    Listens to "bits", "Rate" and "antialias_depth" (the quantiser's anti-aliased form, see
    Quantiser), to "spread" (the right channel's hold is longer than the left's, by up to
    half, each channel with its own hold phase) and "bias" (the positive half quantised with
    that many more bits, the negative with that many fewer, and a DC blocker after it while
    bias is not 0), and passes the converter's settings on to it (it runs in
    place of the plain reduction whenever one of them is away from its default). Both settings glide over 50 ms and can be moved per
    sample by an LFO through the control buffers given to process(). Settings changed
    from any thread take effect at the start of the next block.

    Holds state for two channels (mono or stereo).
*/
class Crush : public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Creates the stage at 24 bits without sample-rate reduction. */
    Crush() = default;

    ~Crush() override = default;

    /** Records a new "Rate", "bits" or converter value; safe to call from any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Prepares the 50 ms glides of both controls, and the converter, for the stream. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Takes the changes that arrived since the preparation as if they had come before it:
        the controls start at them instead of gliding there. Call before the first block. */
    void startFromPendingChanges() noexcept;

    /** Reduces the block in place. On entry the control buffers hold the LFO
        contributions (bits, samples); on exit the final per-sample bit depth and hold length.
        With stereoBits or stereoHold, that buffer's second channel is the right channel's own. */
    void process (juce::AudioBuffer<float>& block,
                  juce::AudioBuffer<float>& bitDepthControl,
                  juce::AudioBuffer<float>& holdLengthControl,
                  bool stereoBits = false, bool stereoHold = false) noexcept;

    /** Chooses between the per-block fast paths (the default) and the plain per-sample
        loop they replace, which stays as the reference that they must match bit for bit. */
    void setUseFastPaths (bool shouldUseFastPaths) noexcept;

    /** Makes the converter's dither and jitter repeatable; call before processing starts. */
    void setRandomSeed (juce::int64 seed);

    /** The number of channels the stage keeps hold state for. */
    static constexpr int maximumChannels = 2;

private:
    void applyPendingChanges (bool atOnce = false) noexcept;
    void reduceBlock (float* const* channelData, int numChannels, int numSamples,
                      const float* const* bitDepth, const float* const* holdLength, bool converting, bool settled) noexcept;
    void reduceModulated (float* const* channelData, int numChannels, int numSamples,
                          const float* const* bitDepth, const float* const* holdLength) noexcept;
    void reduceAndHold (int channel, float* samples, int numSamples, int hold, float steps, float stepSize) noexcept;
    float reduce (int channel, float x, float steps, float stepSize) noexcept;
    [[gnu::noinline]] float reduceUneven (int channel, float x, float steps) noexcept;
    const Quantiser::Grid& gridFor (float steps) noexcept;
    // The right channel's hold is longer by the spread: 8 at 100 % gives 12.
    int holdFor (int channel, float holdLength) const noexcept
    {
        return channel == 1 ? (int) (holdLength * spreadFactor) : (int) holdLength;
    }

    float heldSample[maximumChannels] {};
    int holdCounter[maximumChannels] {};
    int rate = 0;
    float bits = 24.0f;
    ModulatedValue bitsControl;
    ModulatedValue rateControl;
    double sampleRate = 44100.0;
    bool useFastPaths = true;
    Converter converter;

    PendingValue<int> pendingRate { 0 };
    PendingValue<float> pendingBits { 24.0f };
    PendingValue<bool> pendingAntialiasDepth { false };
    PendingValue<float> pendingSpread { 0.0f };
    PendingValue<float> pendingBias { 0.0f };

    // The right channel's hold is this many times the left's.
    float spreadFactor = 1.0f;

    // The uneven quantiser's grid, for the last number of steps it was asked for.
    float bias = 0.0f, biasFactor = 1.0f, gridSteps = -1.0f;
    Quantiser::Grid grid;
    DcBlocker dcBlocker;

    // The anti-aliased quantiser's previous input per channel (the last taken one while
    // holding). Not known after it is switched on or the converter hands back: the next
    // block then starts from its own first sample, so that no step comes from a stale value.
    bool antialiasDepth = false;
    bool quantiserInputKnown = false;
    bool wasConverting = false;
    float quantiserInput[maximumChannels] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Crush)
};
