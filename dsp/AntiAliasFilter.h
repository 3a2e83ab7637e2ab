#pragma once

#include <array>

/**
    A steep low-pass for two channels whose cutoff may move every sample: an 8th-order
    inverse Chebyshev (flat pass band, at least 80 dB down from the stop-band edge on), as
    four topology-preserving state-variable sections, which stay stable however fast the
    cutoff moves.

    The converter runs one before the hold, so that nothing above the new rate's Nyquist
    folds back, and one after it, to smooth the held steps' images away. The stop-band
    edge is set directly: everything from there up is attenuated by 80 dB, the −3 dB point
    lies 1.87 times lower.
*/
class AntiAliasFilter
{
public:
    /** Creates the filter with its stop-band edge at a quarter of the sample rate. */
    AntiAliasFilter() noexcept;

    /** Sets the sample rate and clears the states. */
    void prepare (double newSampleRate) noexcept;

    /** Clears the states of both channels. */
    void reset() noexcept;

    /** Sets the stop-band edge in Hz, limited to 0.49 × the sample rate; recomputes the
        coefficients only when it changed. */
    void setStopbandEdge (float newEdgeHz) noexcept;

    /** Takes over one channel's states from another filter, so that a channel moved from
        one filter to another carries on without a jump. */
    void copyChannelState (const AntiAliasFilter& other, int channel) noexcept;

    /** Filters one sample of channel 0 or 1. */
    float processSample (int channel, float input) noexcept;

    /** Filters a run of samples of one or two channels in place, with the coefficients as
        they are: the same results as processSample() sample by sample, in fewer steps. */
    void processBlock (float* const* channels, int numChannels, int numSamples) noexcept;

    /** The ratio of the stop-band edge to the −3 dB frequency. */
    static double edgeToCutoffRatio() noexcept;

private:
    static constexpr int numSections = 4;

    /** One section of the analogue prototype, its stop-band edge at 1 rad/s: a pole pair
        at frequency w0 with damping 1/Q, and a zero pair on the axis at wz. */
    struct Section
    {
        double w0 = 1.0, damping = 1.0, highpassGain = 0.0;
    };

    static const std::array<Section, numSections>& prototype() noexcept;
    void updateCoefficients() noexcept;

    std::array<float, numSections> gains {}, dampings {}, normalisers {}, highpassGains {};
    float states1[2][numSections] {}, states2[2][numSections] {};
    double sampleRate = 48000.0;
    float edge = 12000.0f;
};
