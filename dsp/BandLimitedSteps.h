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

    BandLimitedSteps();

    /** Forgets every correction still to come. */
    void reset() noexcept;

    /** Adds a step of the given height to each channel, all of which happened the given
        fraction of a sample (0 … 1) before the current sample. */
    void addSteps (const float* heights, int numChannels, float samplesSinceStep) noexcept;

    /** Adds a step of the given height to one channel only, the given fraction of a sample
        before the current sample: the same correction as addSteps() gives that channel. */
    void addStep (int channel, float height, float samplesSinceStep) noexcept;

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

    /** The number of table entries per sample. */
    static constexpr int oversampling = 64;

    /** The number of entries in the correction table: residualLength samples, both ends. */
    static constexpr int tableSize = residualLength * oversampling + 1;

    /** Works out the correction table: what BandLimitedStepTable holds, made at build time
        by vozarezoza-step-table (it takes a few milliseconds, which every program that
        makes a processor would otherwise spend at start). */
    static std::vector<float> design();

private:
    /** The table's entries regrouped by their place within a sample: byPhase[p][j] is the
        entry for j samples plus p / oversampling after the step (p runs to oversampling, so
        that every entry has its right-hand neighbour one row down). */
    using PhaseRows = std::array<std::array<float, residualLength>, oversampling + 1>;
    static const PhaseRows& byPhase();
    void correctionAt (float samplesSinceStep, float* values) const noexcept;
    void addToChannel (int channel, float height, const float* values) noexcept;

    const PhaseRows& rows;
    std::array<std::array<float, residualLength>, 2> corrections {};
    std::array<int, 2> positions {};
};
