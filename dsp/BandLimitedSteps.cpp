#include "dsp/BandLimitedSteps.h"

#include "dsp/BandLimitedStepTable.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>

namespace
{
    // The band-limited step, sampled `oversampling` times per sample over `length` samples:
    // a Blackman-windowed sinc with its cutoff a little below the Nyquist frequency, made
    // minimum-phase through its real cepstrum (the log magnitude's causal part, doubled),
    // then integrated and scaled to end at exactly 1. Only sinf, cosf, logf and expf are
    // called (besides the FFT's own arithmetic): the Windows build has them from the same
    // source as Linux, and so the same table.
    std::vector<float> makeMinimumPhaseStep (int length, int oversampling)
    {
        constexpr int zeroCrossings = BandLimitedSteps::residualLength / 2;
        constexpr float cutoff = 0.9f;
        constexpr int fftOrder = 15;
        const auto fftSize = 1 << fftOrder;
        const auto taps = 2 * zeroCrossings * oversampling + 1;

        std::vector<juce::dsp::Complex<float>> spectrum ((size_t) fftSize), work ((size_t) fftSize);

        for (int n = 0; n < taps; ++n)
        {
            const auto t = (float) (n - (taps - 1) / 2) / (float) oversampling;
            const auto x = juce::MathConstants<float>::pi * cutoff * t;
            const auto sinc = n == (taps - 1) / 2 ? 1.0f : sinf (x) / x;
            const auto phase = juce::MathConstants<float>::twoPi * (float) n / (float) (taps - 1);
            const auto window = 0.42f - 0.5f * cosf (phase) + 0.08f * cosf (2.0f * phase);
            work[(size_t) n] = { cutoff * sinc * window, 0.0f };
        }

        juce::dsp::FFT fft (fftOrder);
        fft.perform (work.data(), spectrum.data(), false);

        for (auto& bin : spectrum)
            bin = { 0.5f * logf (juce::jmax (bin.real() * bin.real() + bin.imag() * bin.imag(), 1.0e-18f)), 0.0f };

        fft.perform (spectrum.data(), work.data(), true);

        for (int n = 1; n < fftSize; ++n)
            work[(size_t) n] *= n < fftSize / 2 ? 2.0f : (n == fftSize / 2 ? 1.0f : 0.0f);

        fft.perform (work.data(), spectrum.data(), false);

        for (auto& bin : spectrum)
            bin = expf (bin.real()) * juce::dsp::Complex<float> { cosf (bin.imag()), sinf (bin.imag()) };

        fft.perform (spectrum.data(), work.data(), true);

        std::vector<double> step ((size_t) taps);
        double sum = 0.0;

        for (int n = 0; n < taps; ++n)
            step[(size_t) n] = (sum += (double) work[(size_t) n].real());

        const auto entries = length * oversampling + 1;
        std::vector<float> residuals ((size_t) entries);

        for (int n = 0; n < entries; ++n)
            residuals[(size_t) n] = (float) (step[(size_t) n] / sum - 1.0);

        // The correction ends where the step has settled: exactly zero from the last entry on.
        residuals.back() = 0.0f;
        return residuals;
    }
}

std::vector<float> BandLimitedSteps::design()
{
    return makeMinimumPhaseStep (residualLength, oversampling);
}

const BandLimitedSteps::PhaseRows& BandLimitedSteps::byPhase()
{
    static const auto table = []
    {
        PhaseRows result {};

        for (int p = 0; p <= oversampling; ++p)
            for (int j = 0; j < residualLength; ++j)
                result[(size_t) p][(size_t) j] = BandLimitedStepTable::residuals[j * oversampling + p];

        return result;
    }();

    return table;
}

BandLimitedSteps::BandLimitedSteps()
    : rows (byPhase())
{
    static_assert (std::size (BandLimitedStepTable::residuals) == (size_t) tableSize);
}

void BandLimitedSteps::reset() noexcept
{
    for (auto& channel : corrections)
        channel.fill (0.0f);

    positions.fill (0);
}

float BandLimitedSteps::residual (float samplesSinceStep) noexcept
{
    const auto* residuals = BandLimitedStepTable::residuals;
    const auto position = juce::jlimit (0.0f, (float) (tableSize - 1), samplesSinceStep * (float) oversampling);
    const auto index = juce::jmin ((int) position, tableSize - 2);
    const auto fraction = position - (float) index;
    return residuals[index] + fraction * (residuals[index + 1] - residuals[index]);
}

void BandLimitedSteps::correctionAt (float samplesSinceStep, float* values) const noexcept
{
    // The correction's values, each between the same two neighbouring entries of every
    // sample's stretch of the table (rows of the regrouped table, so that the loop runs over
    // neighbouring values).
    const auto position = samplesSinceStep * (float) oversampling;
    const auto offset = juce::jlimit (0, oversampling - 1, (int) position);
    const auto fraction = position - (float) offset;
    const auto& left = rows[(size_t) offset];
    const auto& right = rows[(size_t) offset + 1];

    for (int j = 0; j < residualLength; ++j)
        values[j] = left[(size_t) j] + fraction * (right[(size_t) j] - left[(size_t) j]);
}

void BandLimitedSteps::addToChannel (int channel, float height, const float* values) noexcept
{
    auto* ring = corrections[(size_t) channel].data();
    const auto start = positions[(size_t) channel];

    for (int j = 0; j < residualLength - start; ++j)
        ring[start + j] += height * values[j];

    for (int j = residualLength - start; j < residualLength; ++j)
        ring[start + j - residualLength] += height * values[j];
}

void BandLimitedSteps::addSteps (const float* heights, int numChannels, float samplesSinceStep) noexcept
{
    // The correction's values are the same for every channel: worked out once.
    float values[residualLength];
    correctionAt (samplesSinceStep, values);

    for (int c = 0; c < numChannels; ++c)
        addToChannel (c, heights[c], values);
}

void BandLimitedSteps::addStep (int channel, float height, float samplesSinceStep) noexcept
{
    float values[residualLength];
    correctionAt (samplesSinceStep, values);
    addToChannel (channel, height, values);
}
