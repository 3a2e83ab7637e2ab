#pragma once

#include <array>
#include <cstddef>
#include <vector>

/**
    Steps that fall between samples, drawn without aliasing: each step is rendered as a
    band-limited, minimum-phase step (a windowed sinc integrated), so a held signal whose
    steps come at any fractional instant sounds the same at every sample rate.

    The step itself is left to the caller (the held value jumps at once); this class adds
    the difference between the band-limited step and the hard one over the samples that
    follow, for two channels. Being minimum-phase, it needs no look-ahead and adds no delay.
*/
class BandLimitedSteps
{
public:
    /** The number of samples a step's correction lasts. */
    static constexpr int residualLength = 32;

    /** Builds the shared correction table on first use: call off the audio thread. */
    BandLimitedSteps();

    /** Forgets every correction still to come. */
    void reset() noexcept;

    /** Adds a step of the given height to each channel, all of which happened the given
        fraction of a sample (0 … 1) before the current sample. */
    void addSteps (const float* heights, int numChannels, float samplesSinceStep) noexcept;

    /** Returns the correction for the current sample of the channel and moves on by one. */
    float next (int channel) noexcept
    {
        auto& ring = corrections[(std::size_t) channel];
        auto& position = positions[(std::size_t) channel];
        const auto value = ring[(std::size_t) position];
        ring[(std::size_t) position] = 0.0f;
        position = (position + 1) & (residualLength - 1);
        return value;
    }

    /** The correction t samples after a unit step: the band-limited step minus 1. */
    static float residual (float samplesSinceStep) noexcept;

private:
    static constexpr int oversampling = 64;
    static const std::vector<float>& table();

    const float* residuals = nullptr;
    std::array<std::array<float, residualLength>, 2> corrections {};
    std::array<int, 2> positions {};
};
