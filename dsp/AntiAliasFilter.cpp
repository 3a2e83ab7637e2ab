#include "dsp/AntiAliasFilter.h"

#include <juce_core/juce_core.h>

#include <cmath>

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
