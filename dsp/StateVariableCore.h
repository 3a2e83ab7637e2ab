#pragma once

#include <juce_dsp/juce_dsp.h>

/**
    The arithmetic of the framework's juce::dsp::StateVariableTPTFilter<float>, step for
    step and in the same precisions, so that it gives the same output bit for bit, but
    inline and with the coefficients split by what they depend on: a cutoff that moves
    every sample costs one tangent and one division, the resonance term is kept.

    It holds states for two channels, the most the filter stage sees.
*/
class StateVariableCore
{
public:
    using Type = juce::dsp::StateVariableTPTFilterType;

    /** Creates a low-pass at 1 kHz with resonance 1/√2 at 44.1 kHz, as the framework's. */
    StateVariableCore() noexcept { updateResonance(); }

    /** Sets the sample rate, clears the states and recomputes the coefficients. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        updateResonance();
    }

    /** Clears the states of both channels. */
    void reset() noexcept
    {
        s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;
    }

    /** Selects low-pass, band-pass or high-pass output. */
    void setType (Type newType) noexcept { type = newType; }

    /** Sets the resonance and recomputes every coefficient. */
    void setResonance (float newResonance) noexcept
    {
        resonance = newResonance;
        updateResonance();
    }

    /** Sets the cutoff in Hz and recomputes the coefficients that depend on it. */
    void setCutoffFrequency (float newCutoffHz) noexcept
    {
        cutoff = newCutoffHz;
        updateCutoff();
    }

    /** Returns the cutoff last set, in Hz. */
    float getCutoffFrequency() const noexcept { return cutoff; }

    /** Filters one sample of channel 0 or 1. */
    float processSample (int channel, float input) noexcept
    {
        switch (type)
        {
            case Type::bandpass: return step<Type::bandpass> (input, s1[channel], s2[channel], g, R2, h);
            case Type::highpass: return step<Type::highpass> (input, s1[channel], s2[channel], g, R2, h);
            case Type::lowpass:
            default:             return step<Type::lowpass> (input, s1[channel], s2[channel], g, R2, h);
        }
    }

    /** Filters up to two channels in place, the cutoff set per sample from cutoffsHz and
        the coefficients recomputed only where it changes: the same results as
        setCutoffFrequency() and processSample() sample by sample. */
    void processModulated (float* const* channels, int numChannels, int numSamples, const float* cutoffsHz) noexcept
    {
        switch (type)
        {
            case Type::bandpass: runModulated<Type::bandpass> (channels, numChannels, numSamples, cutoffsHz); break;
            case Type::highpass: runModulated<Type::highpass> (channels, numChannels, numSamples, cutoffsHz); break;
            case Type::lowpass:
            default:             runModulated<Type::lowpass> (channels, numChannels, numSamples, cutoffsHz); break;
        }
    }

    /** Filters two channels in place, each with its own cutoff per sample: the same
        arithmetic as processSample() with each channel's cutoff set before its sample. */
    void processModulatedApart (float* const* channels, int numSamples, const float* leftCutoffsHz, const float* rightCutoffsHz) noexcept
    {
        switch (type)
        {
            case Type::bandpass: runApart<Type::bandpass> (channels, numSamples, leftCutoffsHz, rightCutoffsHz); break;
            case Type::highpass: runApart<Type::highpass> (channels, numSamples, leftCutoffsHz, rightCutoffsHz); break;
            case Type::lowpass:
            default:             runApart<Type::lowpass> (channels, numSamples, leftCutoffsHz, rightCutoffsHz); break;
        }
    }

private:
    template <Type outputType>
    void runApart (float* const* channels, int numSamples, const float* leftCutoffsHz, const float* rightCutoffsHz) noexcept
    {
        const float* cutoffs[2] { leftCutoffsHz, rightCutoffsHz };
        float lastCutoff[2] { -1.0f, -1.0f }, gains[2] {}, normalisers[2] {};

        for (int i = 0; i < numSamples; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                if (cutoffs[c][i] != lastCutoff[c])
                {
                    lastCutoff[c] = cutoffs[c][i];
                    gains[c] = static_cast<float> (std::tan (juce::MathConstants<double>::pi * lastCutoff[c] / sampleRate));
                    normalisers[c] = static_cast<float> (1.0 / (1.0 + R2 * gains[c] + gains[c] * gains[c]));
                }

                channels[c][i] = step<outputType> (channels[c][i], s1[c], s2[c], gains[c], R2, normalisers[c]);
            }
        }
    }

    // One step of the filter on one channel's states, returning the selected output.
    template <Type outputType>
    static float step (float input, float& ls1, float& ls2, float gain, float damping, float normaliser) noexcept
    {
        const auto yHP = normaliser * (input - ls1 * (gain + damping) - ls2);
        const auto yBP = yHP * gain + ls1;
        ls1 = yHP * gain + yBP;

        const auto yLP = yBP * gain + ls2;
        ls2 = yBP * gain + yLP;

        if constexpr (outputType == Type::bandpass)
            return yBP;
        else if constexpr (outputType == Type::highpass)
            return yHP;
        else
            return yLP;
    }

    // The coefficients of each sample (a tangent and a division, only where the cutoff
    // moved) are worked out one run of samples ahead of the filter, in the same loop: the
    // processor can then work on them while the filter's steps wait for each other.
    // Coefficients and states live in locals, where writing the output cannot make the
    // compiler reload them.
    template <Type outputType>
    void runModulated (float* const* channels, int numChannels, int numSamples, const float* cutoffsHz) noexcept
    {
        constexpr int ahead = 16;
        float gains[2][ahead], normalisers[2][ahead];
        const auto localR2 = R2;
        float states1[2] { s1[0], s1[1] }, states2[2] { s2[0], s2[1] };
        auto* left = channels[0];
        auto* right = numChannels > 1 ? channels[1] : nullptr;

        auto coefficientsFor = [&] (int sample, float& gain, float& normaliser)
        {
            if (cutoffsHz[sample] != cutoff)
            {
                cutoff = cutoffsHz[sample];
                updateCutoff();
            }

            gain = g;
            normaliser = h;
        };

        for (int i = 0; i < juce::jmin (ahead, numSamples); ++i)
            coefficientsFor (i, gains[0][i], normalisers[0][i]);

        for (int start = 0, run = 0; start < numSamples; start += ahead, run ^= 1)
        {
            const auto length = juce::jmin (ahead, numSamples - start);
            const auto nextLength = juce::jmin (ahead, numSamples - start - ahead);

            for (int i = 0; i < length; ++i)
            {
                if (i < nextLength)
                    coefficientsFor (start + ahead + i, gains[run ^ 1][i], normalisers[run ^ 1][i]);

                const auto gain = gains[run][i], normaliser = normalisers[run][i];
                left[start + i] = step<outputType> (left[start + i], states1[0], states2[0], gain, localR2, normaliser);

                if (right != nullptr)
                    right[start + i] = step<outputType> (right[start + i], states1[1], states2[1], gain, localR2, normaliser);
            }
        }

        s1[0] = states1[0]; s1[1] = states1[1];
        s2[0] = states2[0]; s2[1] = states2[1];
    }

    void updateResonance() noexcept
    {
        R2 = static_cast<float> (1.0 / resonance);
        updateCutoff();
    }

    void updateCutoff() noexcept
    {
        g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    float s1[2] {}, s2[2] {};
    double sampleRate = 44100.0;
    Type type = Type::lowpass;
    float cutoff = 1000.0f;
    float resonance = static_cast<float> (1.0 / std::sqrt (2.0));
};
