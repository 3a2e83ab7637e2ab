#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/AntiAliasFilter.h"
#include "dsp/BandLimitedSteps.h"
#include "dsp/CompandingCurve.h"
#include "dsp/PendingValue.h"
#include "dsp/Quantiser.h"

#include <vector>

/**
    The converter options of the crusher: a sample rate in Hz with a fractional clock,
    anti-aliasing around the hold, µ-law or A-law quantiser steps, TPDF dither and clock
    jitter. With every option at its default the crusher does not call it at all, so the
    plain crusher's output stays exactly what it was.

    Listens to "rate_unit", "rate_hz", "antialias", "curve", "dither" and "jitter", and to
    "antialias_depth", which it applies while it runs (its quantiser's anti-aliased form
    follows the curve's compressed value, with the dither in it, and takes the mean of the
    expanded values). Changes
    from any thread take effect at the start of the next block; "rate_hz" glides over 50 ms.

    In Hz mode the hold follows the rate at any host rate: a fractional clock decides when
    the next sample is taken, the taken value is interpolated at that instant, and each
    step is drawn band-limited. LFO 2 lengthens every hold by its value in samples at
    48 kHz (its amount of 200 adds 4.2 ms), the same time at every host rate.

    Anti-aliasing and the band-limited steps are IIR and minimum-phase: they add no
    latency to report. Their group delay is a fraction of the held rate's period.
*/
class Converter : public juce::AudioProcessorValueTreeState::Listener
{
public:
    Converter() = default;
    ~Converter() override = default;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Prepares the filters and the glide for the rate and sizes the modulation store. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Takes the changes that arrived since the last block; returns true when any option
        is away from its default and the converter has to run. With startAtOnce, a new
        rate in Hz is taken without a glide. */
    bool takeChanges (bool startAtOnce = false) noexcept;

    /** Keeps LFO 2's contribution (samples at 48 kHz) for the next process() in Hz mode,
        the left channel's and the right's (the same pointer while they do not differ). */
    void storeHoldModulation (const float* const* samplesAt48k, int numSamples) noexcept;

    /** Sets the right channel's hold as a multiple of the left's ("spread") and the bits
        the positive half gains and the negative half loses ("bias"); from the crusher, on
        the audio thread, before process(). */
    void setWidth (float newSpreadFactor, float newBias) noexcept;

    /** Reduces the block in place, with the per-sample bit depth and hold length (samples
        mode) of each channel computed by the crusher (one pointer for both while they do
        not differ), and its held samples and hold counters, which both modes share so
        that switching between them keeps the held value. */
    void process (float* const* channelData, int numChannels, int numSamples,
                  const float* const* bitDepth, const float* const* holdLength,
                  float* heldSample, int* holdCounter) noexcept;

    /** Makes dither and jitter repeatable; call before processing starts. */
    void setRandomSeed (juce::int64 seed);

    /** Chooses between the per-block fast path (the default) and the plain per-sample loop
        it replaces, which stays as the reference that it must match bit for bit. */
    void setUseFastPaths (bool shouldUseFastPaths) noexcept { useFastPaths = shouldUseFastPaths; }

    /** The stop-band edge of the anti-alias filters for a held rate: aliases and images of
        everything below the −3 dB point land above it. */
    static float stopbandEdgeFor (double heldRateHz) noexcept;

private:
    float quantise (float x, float bits, int channel) noexcept;
    float quantiseUneven (float x, float bits, int channel) noexcept;
    float meanOfCurvedSteps (float value, float previous, float reduced, float previousReduced) const noexcept;
    float jitterFactor() noexcept;
    bool findPeriods (const float* holdLength, int numSamples) noexcept;
    void findRightPeriods (const float* holdLength, int numSamples) noexcept;
    void setChannelsApart (bool shouldBeApart) noexcept;
    void holdApartInSamples (float* const* channelData, int numChannels, int numSamples, bool filterEachSample,
                             const float* const* bitDepth, const float* const* holdLength, float* heldSample, int* holdCounter) noexcept;
    void holdApartInHz (float* const* channelData, int numChannels, int numSamples, bool filterEachSample,
                        const float* const* bitDepth, float* heldSample) noexcept;
    void holdInSamples (float* const* channelData, int numChannels, int numSamples, bool filterEachSample,
                        const float* bitDepth, const float* holdLength, float* heldSample, int* holdCounter) noexcept;
    void holdInHz (float* const* channelData, int numChannels, int numSamples, bool filterEachSample,
                   const float* bitDepth, float* heldSample) noexcept;
    void setFilterEdges (int sample) noexcept;

    static constexpr int maximumChannels = 2;

    PendingValue<int> pendingUnit { 0 };
    PendingValue<float> pendingRateHz { 12000.0f };
    PendingValue<bool> pendingAntialias { false };
    PendingValue<int> pendingCurve { 0 };
    PendingValue<bool> pendingDither { false };
    PendingValue<float> pendingJitter { 0.0f };
    PendingValue<bool> pendingAntialiasDepth { false };

    bool inHz = false, antialias = false, dither = false;
    CompandingCurve::Shape curve = CompandingCurve::Shape::linear;
    float jitter = 0.0f;
    bool active = false;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> rateHz { 12000.0f };
    std::vector<float> holdModulation;
    bool holdModulationStored = false;

    // Per sample of the block: the hold's period in samples, and the anti-alias edge in Hz.
    std::vector<double> periods;
    std::vector<float> edges;

    AntiAliasFilter preFilter, postFilter;

    // The right channel's own clock, periods and anti-alias filters, while its hold differs
    // from the left's (spread, or an LFO whose right channel runs ahead): "apart".
    bool apart = false;
    float spreadFactor = 1.0f;
    std::vector<float> holdModulationRight;
    bool rightModulationStored = false;
    std::vector<double> periodsRight;
    std::vector<float> edgesRight;
    AntiAliasFilter preFilterRight, postFilterRight;
    double samplesToGoRight = 0.0;
    int currentHoldRight = 1;

    // The uneven quantiser's bits either side of zero ("bias"), and its grid for the
    // depth last asked for.
    float bias = 0.0f, unevenBits = -1.0f;
    Quantiser::Grid unevenGrid;
    std::vector<double> ratePeriods;
    BandLimitedSteps steps;
    juce::Random random;

    double sampleRate = 48000.0;
    double samplesToGo = 0.0;
    int currentHold = 1;
    float quantiserBits = -1.0f, stepsPerUnit = 1.0f, stepSize = 1.0f;

    // The curve's expansion of each quantiser level, kept while the depth and the curve stay
    // (the same levels come again and again): worked out the first time a level is met, and
    // forgotten at once, by a new stamp, when either changes. For depths of up to 12 bits.
    static constexpr int largestKeptLevel = 8192;
    std::vector<float> expandedLevels;
    std::vector<juce::uint64> levelStamps;
    juce::uint64 levelStamp = 1;
    CompandingCurve::Shape quantiserCurve = CompandingCurve::Shape::linear;
    bool useFastPaths = true;
    float previousInput[maximumChannels] {};

    // The anti-aliased quantiser's previous input per channel, compressed and dithered. Not
    // known after the converter starts, the curve changes or the option is switched on:
    // the next block starts from its own first sample.
    bool antialiasDepth = false;
    bool quantiserInputKnown = false;
    float quantiserInput[maximumChannels] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Converter)
};
