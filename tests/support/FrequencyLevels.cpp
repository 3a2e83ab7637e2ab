/*
 * Measures tones, bands and noise from a single stored spectrum. The constructor does all the
 * transforming, averaging windowed segments into magnitudes and keeping the window's sums; the
 * queries only read these. Level queries use the magnitudes directly, scaled so that a sine reads
 * its amplitude. Queries that add up power go through binPower() instead, because the window
 * spreads a tone over several bins and plain squares would count it too high.
 */
#include "support/FrequencyLevels.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace test
{
    FrequencyLevels::FrequencyLevels (const juce::AudioBuffer<float>& buffer, int channel, int start, double sampleRate, int segmentSize)
    {
        const auto available = buffer.getNumSamples() - start;
        // Without a segment size the length rounds down: 50000 samples give order 15, so 32768 are
        // analysed and the rest ignored. A given size goes to the nearest order, so 3000 becomes
        // 4096.
        const auto order = segmentSize > 0 ? (int) std::lround (std::log2 ((double) segmentSize))
                                           : (int) std::floor (std::log2 ((double) available));
        size = 1 << order;
        const auto segments = juce::jmax (1, available / size);
        binWidthHz = sampleRate / size;

        std::vector<float> window ((size_t) size);
        // The last argument leaves the window unnormalised; the sums taken below undo its gain
        // instead.
        juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) size,
                                                                  juce::dsp::WindowingFunction<float>::blackmanHarris, false);
        windowSum = windowSquareSum = 0.0;

        for (int i = 0; i < size; ++i)
        {
            windowSum += window[(size_t) i];
            windowSquareSum += (double) window[(size_t) i] * window[(size_t) i];
        }

        std::vector<std::complex<float>> in ((size_t) size), out ((size_t) size);
        std::vector<double> power ((size_t) size / 2);
        juce::dsp::FFT fft (order);

        for (int segment = 0; segment < segments; ++segment)
        {
            for (int i = 0; i < size; ++i)
                in[(size_t) i] = buffer.getSample (channel, start + segment * size + i) * window[(size_t) i];

            fft.perform (in.data(), out.data(), false);

            // Powers are averaged rather than complex values, whose phases differ between segments
            // and could cancel.
            for (size_t k = 0; k < power.size(); ++k)
                power[k] += std::norm (out[k]) / segments;
        }

        magnitudes.resize (power.size());

        // A sine of amplitude A at a bin's centre gives a transform value of A * windowSum / 2,
        // the other half lying at the negative frequency; this scale turns it back into A.
        for (size_t k = 0; k < magnitudes.size(); ++k)
            magnitudes[k] = 2.0 * std::sqrt (power[k]) / windowSum;
    }

    double FrequencyLevels::lobeDb (double frequencyHz) const
    {
        const auto centre = binOf (frequencyHz);
        double sum = 0.0;

        // The mean is of squares, not of decibels: five bins at 0.1 give -20 dB. The frequency
        // must lie at least two bins inside both ends of the spectrum, as only the centre is
        // clamped.
        for (int k = centre - 2; k <= centre + 2; ++k)
            sum += magnitudes[(size_t) k] * magnitudes[(size_t) k];

        return 10.0 * std::log10 (sum / 5.0 + 1.0e-60);
    }

    int FrequencyLevels::binOf (double frequencyHz) const
    {
        return juce::jlimit (0, (int) magnitudes.size() - 1, (int) std::lround (frequencyHz / binWidthHz));
    }

    double FrequencyLevels::strongestHz (double lowHz, double highHz) const
    {
        auto strongest = binOf (lowHz);

        for (auto bin = strongest; bin <= binOf (highHz); ++bin)
            if (magnitudes[(size_t) bin] > magnitudes[(size_t) strongest])
                strongest = bin;

        return strongest * binWidthHz;
    }

    double FrequencyLevels::binPower (int bin) const
    {
        // Scaled so that a sine's bins add up to its power, A² / 2, whatever the window and size.
        const auto m = magnitudes[(size_t) bin] * windowSum / 2.0;
        // The leading 2 adds the mirrored negative frequencies, which magnitudes does not hold.
        return 2.0 * m * m / (size * windowSquareSum);
    }

    double FrequencyLevels::toneDb (double frequencyHz) const
    {
        const auto centre = binOf (frequencyHz);
        double peak = 0.0;

        for (int k = juce::jmax (0, centre - 3); k <= juce::jmin ((int) magnitudes.size() - 1, centre + 3); ++k)
            peak = std::max (peak, magnitudes[(size_t) k]);

        return 20.0 * std::log10 (peak + 1.0e-30);
    }

    double FrequencyLevels::bandDb (double lowHz, double highHz) const
    {
        double power = 0.0;

        // The lower edge is included and the upper is not, so adjoining bands share no bin: with
        // bins of 10 Hz, 100 to 200 Hz takes bins 10 to 19.
        for (int k = (int) std::ceil (lowHz / binWidthHz); k < highHz / binWidthHz && k < (int) magnitudes.size(); ++k)
            power += binPower (k);

        // Relative to a full-scale sine's power, 1/2.
        return 10.0 * std::log10 (2.0 * power + 1.0e-30);
    }

    double FrequencyLevels::medianDb (double lowHz, double highHz) const
    {
        std::vector<double> levels;

        for (auto k = binOf (lowHz); k <= binOf (highHz); ++k)
            levels.push_back (magnitudes[(size_t) k]);

        // An even count takes the upper of the two middle levels, index 2 of four. The reordering
        // touches only the local copy.
        std::nth_element (levels.begin(), levels.begin() + (long) levels.size() / 2, levels.end());
        return 20.0 * std::log10 (levels[levels.size() / 2] + 1.0e-30);
    }

    double FrequencyLevels::signalToNoiseDb (double frequencyHz) const
    {
        const auto centre = binOf (frequencyHz);
        double signal = 0.0, noise = 0.0;

        // The window's main lobe reaches four bins either side of a tone, so six keep its skirts
        // out of the noise.
        for (auto k = binOf (20.0); k <= binOf (20000.0); ++k)
            (std::abs (k - centre) <= 6 ? signal : noise) += binPower (k);

        return 10.0 * std::log10 (signal / (noise + 1.0e-30));
    }

    FrequencyLevels::Inharmonic FrequencyLevels::inharmonic (double fundamentalHz, int harmonics) const
    {
        const auto sampleRate = binWidthHz * size;
        std::vector<bool> excluded (magnitudes.size(), false);
        std::fill (excluded.begin(), excluded.begin() + 3, true);

        for (int h = 1; h <= harmonics; ++h)
        {
            // At 48 kHz, the fifth harmonic of 7 kHz lies at 35 kHz and folds to 13 kHz; the
            // seventh, at 49 kHz, wraps to 1 kHz.
            auto folded = std::fmod (fundamentalHz * h, sampleRate);
            folded = folded > sampleRate / 2 ? sampleRate - folded : folded;
            const auto centre = binOf (folded);

            for (auto k = juce::jmax (0, centre - 6); k <= juce::jmin ((int) magnitudes.size() - 1, centre + 6); ++k)
                excluded[(size_t) k] = true;
        }

        const auto fundamental = binOf (fundamentalHz);
        double signal = 0.0, outside = 0.0, strongest = 0.0;

        for (auto k = juce::jmax (0, fundamental - 6); k <= fundamental + 6; ++k)
            signal += binPower (k);

        for (size_t k = 0; k < magnitudes.size(); ++k)
        {
            if (excluded[k])
                continue;

            outside += binPower ((int) k);
            strongest = std::max (strongest, magnitudes[k]);
        }

        // The equal floors keep the ratio finite, and silence reads 0 dB.
        return { 10.0 * std::log10 ((outside + 1.0e-60) / (signal + 1.0e-60)), 20.0 * std::log10 (strongest + 1.0e-30) };
    }
}
