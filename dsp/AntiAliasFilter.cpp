#include "dsp/AntiAliasFilter.h"

#include <algorithm>

#include <juce_core/juce_core.h>

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define VOZ_ANTIALIAS_SSE 1
#else
 #define VOZ_ANTIALIAS_SSE 0
#endif

namespace
{
    // The design works with the few C library functions whose Windows build is the Linux
    // one's (expf, logf, sinf, cosf; square roots are exact everywhere), so that both
    // platforms get the same coefficients to the bit.
    constexpr int order = 8;

    double ripple() noexcept
    {
        constexpr double stopbandPowerRatio = 1.0e8; // 80 dB
        return 1.0 / std::sqrt (stopbandPowerRatio - 1.0);
    }

    double sinhOf (double x) noexcept { return 0.5 * ((double) expf ((float) x) - (double) expf ((float) -x)); }
    double coshOf (double x) noexcept { return 0.5 * ((double) expf ((float) x) + (double) expf ((float) -x)); }
    double asinhOf (double x) noexcept { return (double) logf ((float) (x + std::sqrt (x * x + 1.0))); }
    double acoshOf (double x) noexcept { return (double) logf ((float) (x + std::sqrt (x * x - 1.0))); }
}

const std::array<AntiAliasFilter::Section, AntiAliasFilter::numSections>& AntiAliasFilter::prototype() noexcept
{
    // The inverse Chebyshev poles are the reciprocals of a Chebyshev filter's; its zeros lie
    // on the imaginary axis at 1 / cos θ. Each section is H(s) = k (s² + wz²) / (s² + s w0/Q + w0²)
    // with unit gain at DC, which a state-variable section gives as (w0/wz)² HP + LP.
    static const auto sections = []
    {
        std::array<Section, numSections> result;
        const auto mu = asinhOf (1.0 / ripple()) / order;

        for (int k = 0; k < numSections; ++k)
        {
            const auto theta = juce::MathConstants<float>::pi * (float) (2 * k + 1) / (float) (2 * order);
            const auto re = -sinhOf (mu) * (double) sinf (theta);
            const auto im = coshOf (mu) * (double) cosf (theta);
            const auto magnitudeSquared = re * re + im * im;
            const auto poleRe = re / magnitudeSquared;
            const auto poleIm = -im / magnitudeSquared;
            const auto w0 = std::sqrt (poleRe * poleRe + poleIm * poleIm);
            const auto wz = 1.0 / (double) cosf (theta);
            result[(size_t) k] = { w0, -2.0 * poleRe / w0, (w0 / wz) * (w0 / wz) };
        }

        return result;
    }();

    return sections;
}

double AntiAliasFilter::edgeToCutoffRatio() noexcept
{
    return coshOf (acoshOf (1.0 / ripple()) / order);
}

AntiAliasFilter::AntiAliasFilter() noexcept
{
    updateCoefficients();
}

void AntiAliasFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    edge = (float) (newSampleRate / 4.0);
    reset();
    updateCoefficients();
}

void AntiAliasFilter::reset() noexcept
{
    for (auto* states : { states1, states2 })
        for (int c = 0; c < 2; ++c)
            std::fill (std::begin (states[c]), std::end (states[c]), 0.0f);
}

void AntiAliasFilter::setStopbandEdge (float newEdgeHz) noexcept
{
    const auto limited = juce::jmin (newEdgeHz, (float) (0.49 * sampleRate));

    if (limited != edge)
    {
        edge = limited;
        updateCoefficients();
    }
}

void AntiAliasFilter::updateCoefficients() noexcept
{
    // One prewarping for the whole filter: the bilinear transform then maps the stop-band
    // edge exactly, and every section keeps its place relative to it.
    const auto warpedEdge = std::tan (juce::MathConstants<double>::pi * (double) edge / sampleRate);
    const auto& sections = prototype();

    for (size_t k = 0; k < sections.size(); ++k)
    {
        const auto g = warpedEdge * sections[k].w0;
        gains[k] = (float) g;
        dampings[k] = (float) sections[k].damping;
        normalisers[k] = (float) (1.0 / (1.0 + sections[k].damping * g + g * g));
        highpassGains[k] = (float) sections[k].highpassGain;
    }
}

void AntiAliasFilter::copyChannelState (const AntiAliasFilter& other, int channel) noexcept
{
    std::copy (std::begin (other.states1[channel]), std::end (other.states1[channel]), std::begin (states1[channel]));
    std::copy (std::begin (other.states2[channel]), std::end (other.states2[channel]), std::begin (states2[channel]));
}

float AntiAliasFilter::processSample (int channel, float input) noexcept
{
    auto* s1 = states1[channel];
    auto* s2 = states2[channel];
    auto x = input;

    for (int k = 0; k < numSections; ++k)
    {
        const auto g = gains[(size_t) k];
        const auto yHP = normalisers[(size_t) k] * (x - s1[k] * (g + dampings[(size_t) k]) - s2[k]);
        const auto yBP = yHP * g + s1[k];
        s1[k] = yHP * g + yBP;
        const auto yLP = yBP * g + s2[k];
        s2[k] = yBP * g + yLP;
        x = highpassGains[(size_t) k] * yHP + yLP;
    }

    return x;
}

void AntiAliasFilter::processBlock (float* const* channels, int numChannels, int numSamples) noexcept
{
    // processSample() with coefficients and states in locals, where writing the output
    // cannot make the compiler reload them, and pipelined: while section 0 takes sample i,
    // section 1 takes what section 0 made of sample i - 1, and so on, in both channels at
    // once. Each section sees the same values in the same order as sample by sample, so the
    // results are the same; but its steps no longer wait for the section before it.
    static_assert (numSections == 4, "the pipeline below has four stages");

    float s1[2][numSections], s2[2][numSections], g[numSections], d[numSections], h[numSections], hp[numSections];

    for (int k = 0; k < numSections; ++k)
    {
        for (int c = 0; c < 2; ++c)
        {
            s1[c][k] = states1[c][k];
            s2[c][k] = states2[c][k];
        }

        g[k] = gains[(size_t) k];
        d[k] = dampings[(size_t) k];
        h[k] = normalisers[(size_t) k];
        hp[k] = highpassGains[(size_t) k];
    }

    const auto section = [&] (int c, int k, float x)
    {
        const auto yHP = h[k] * (x - s1[c][k] * (g[k] + d[k]) - s2[c][k]);
        const auto yBP = yHP * g[k] + s1[c][k];
        s1[c][k] = yHP * g[k] + yBP;
        const auto yLP = yBP * g[k] + s2[c][k];
        s2[c][k] = yBP * g[k] + yLP;
        return hp[k] * yHP + yLP;
    };

    const auto channelsToRun = juce::jmin (numChannels, 2);

    if (numSamples < numSections)
    {
        for (int c = 0; c < channelsToRun; ++c)
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] = section (c, 3, section (c, 2, section (c, 1, section (c, 0, channels[c][i]))));
    }
    else
    {
        // between[c][k]: what section k made of the sample that section k + 1 takes next.
        float between[2][numSections - 1] {};

        for (int c = 0; c < channelsToRun; ++c)
        {
            auto* x = channels[c];
            auto* b = between[c];
            b[0] = section (c, 0, x[0]);
            b[1] = section (c, 1, b[0]);
            b[0] = section (c, 0, x[1]);
            b[2] = section (c, 2, b[1]);
            b[1] = section (c, 1, b[0]);
            b[0] = section (c, 0, x[2]);
        }

#if VOZ_ANTIALIAS_SSE
        // The four sections side by side in the four lanes of one register: one step of the
        // register is one step of every section, each on its own sample. The operations are
        // those of section() in the same order, so each lane's result is the same to the bit.
        {
            const auto gain = _mm_loadu_ps (g);
            const auto normaliser = _mm_loadu_ps (h);
            const auto highpassGain = _mm_loadu_ps (hp);
            const float gainPlusDampingValues[numSections] { g[0] + d[0], g[1] + d[1], g[2] + d[2], g[3] + d[3] };
            const auto gainPlusDamping = _mm_loadu_ps (gainPlusDampingValues);
            __m128 state1[2], state2[2], outputs[2];

            for (int c = 0; c < channelsToRun; ++c)
            {
                state1[c] = _mm_loadu_ps (s1[c]);
                state2[c] = _mm_loadu_ps (s2[c]);
                // What the sections made last: lanes 0 … 2 feed sections 1 … 3 next.
                outputs[c] = _mm_set_ps (0.0f, between[c][2], between[c][1], between[c][0]);
            }

            const auto step = [&] (int c, float input) noexcept
            {
                const auto in = _mm_move_ss (_mm_shuffle_ps (outputs[c], outputs[c], _MM_SHUFFLE (2, 1, 0, 0)), _mm_set_ss (input));
                const auto yHP = _mm_mul_ps (normaliser, _mm_sub_ps (_mm_sub_ps (in, _mm_mul_ps (state1[c], gainPlusDamping)), state2[c]));
                const auto yBP = _mm_add_ps (_mm_mul_ps (yHP, gain), state1[c]);
                state1[c] = _mm_add_ps (_mm_mul_ps (yHP, gain), yBP);
                const auto yLP = _mm_add_ps (_mm_mul_ps (yBP, gain), state2[c]);
                state2[c] = _mm_add_ps (_mm_mul_ps (yBP, gain), yLP);
                outputs[c] = _mm_add_ps (_mm_mul_ps (highpassGain, yHP), yLP);
                return _mm_cvtss_f32 (_mm_shuffle_ps (outputs[c], outputs[c], _MM_SHUFFLE (3, 3, 3, 3)));
            };

            if (channelsToRun == 2)
            {
                auto* left = channels[0];
                auto* right = channels[1];

                for (int i = 3; i < numSamples; ++i)
                {
                    left[i - 3] = step (0, left[i]);
                    right[i - 3] = step (1, right[i]);
                }
            }
            else
            {
                auto* left = channels[0];

                for (int i = 3; i < numSamples; ++i)
                    left[i - 3] = step (0, left[i]);
            }

            for (int c = 0; c < channelsToRun; ++c)
            {
                _mm_storeu_ps (s1[c], state1[c]);
                _mm_storeu_ps (s2[c], state2[c]);
                float lanes[4];
                _mm_storeu_ps (lanes, outputs[c]);
                between[c][0] = lanes[0];
                between[c][1] = lanes[1];
                between[c][2] = lanes[2];
            }
        }
#else
        const auto stage = [&] (int c, int i)
        {
            auto* x = channels[c];
            auto* b = between[c];
            x[i - 3] = section (c, 3, b[2]);
            b[2] = section (c, 2, b[1]);
            b[1] = section (c, 1, b[0]);
            b[0] = section (c, 0, x[i]);
        };

        for (int i = 3; i < numSamples; ++i)
            for (int c = 0; c < channelsToRun; ++c)
                stage (c, i);
#endif

        for (int c = 0; c < channelsToRun; ++c)
        {
            auto* x = channels[c];
            auto* b = between[c];
            x[numSamples - 3] = section (c, 3, b[2]);
            b[2] = section (c, 2, b[1]);
            b[1] = section (c, 1, b[0]);
            x[numSamples - 2] = section (c, 3, b[2]);
            b[2] = section (c, 2, b[1]);
            x[numSamples - 1] = section (c, 3, b[2]);
        }
    }

    for (int k = 0; k < numSections; ++k)
    {
        for (int c = 0; c < 2; ++c)
        {
            states1[c][k] = s1[c][k];
            states2[c][k] = s2[c][k];
        }
    }
}
