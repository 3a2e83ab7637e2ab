#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/EnvelopeFollower.h"
#include "dsp/PendingValue.h"

#include <array>

/**
    The envelope follower as a source of modulation: follows the input (after its gain) or
    the sidechain, and adds its level, times each amount, to the bit depth, the hold length
    and the filter cutoff, after what the LFOs add; and gives the share it adds to Dry/Wet.

    Listens to the seven "follow_…" parameters. The amounts glide over 50 ms, as the LFOs'
    do; changes from any thread take effect at the start of the next block.

    With every amount at 0 it adds nothing and follows only while someone watches its level
    (an editor is open): the signal path is then exactly what it was without it.
*/
class FollowerModulation : public juce::AudioProcessorValueTreeState::Listener
{
public:
    FollowerModulation() = default;
    ~FollowerModulation() override = default;

    /** Records a new source, time or amount; safe to call from any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Sizes the level buffer and the follower for the stream. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Takes the amounts set since the preparation without a glide. */
    void startFromPendingChanges() noexcept;

    /** Follows the source for the block, when it has to, and adds the level's share to the
        three control buffers (bits, samples, hertz), to the second channel too where
        stereo says that it is the right channel's own. Returns what it adds to Dry/Wet for this block. Without a sidechain the
        sidechain source is silence. */
    float process (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* sidechain, int numSamples,
                   std::array<juce::AudioBuffer<float>, 3>& controls, bool levelWanted,
                   const std::array<bool, 3>& stereo = {}) noexcept;

    /** The follower's level at the end of the last block, 0 … 1 (0 while it does not run). */
    float getLevel() const noexcept { return follower.getLevel(); }

    /** Which signal the follower listens to. */
    enum class Source { input, sidechain };

private:
    void takeChanges (bool atOnce) noexcept;

    static constexpr int numTargets = 3;

    EnvelopeFollower follower;
    juce::AudioBuffer<float> levels;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, numTargets> amounts;
    std::array<PendingValue<float>, numTargets> pendingAmounts;
    PendingValue<float> pendingMixAmount { 0.0f };
    PendingValue<int> pendingSource { 0 };
    float mixAmount = 0.0f;
    Source source = Source::input;
    bool following = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FollowerModulation)
};
