#pragma once

#include "processor/BitCrusherAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace test
{
    /** A buffer filled with a sine of the given frequency and amplitude on every channel. */
    juce::AudioBuffer<float> makeSine (double frequencyHz, double sampleRate, int numSamples,
                                       int numChannels = 2, float amplitude = 1.0f);

    /** A buffer filled with a constant on every channel. */
    juce::AudioBuffer<float> makeConstant (float value, int numSamples, int numChannels = 2);

    /** True when two equally sized buffers hold the same bits in every sample. */
    bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

    /** Largest absolute difference between two equally sized buffers. */
    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

    /** A host transport that always reports the same tempo, position and play state. */
    struct FixedPlayHead : juce::AudioPlayHead
    {
        FixedPlayHead (double bpm, double ppqPosition, bool playing);
        juce::Optional<PositionInfo> getPosition() const override;
        PositionInfo position;
    };

    /** A processor with helpers to set parameters in their own units and run blocks. */
    /** Every parameter's value in its own units, by identifier. */
    std::map<juce::String, float> parameterValues (const BitCrusherAudioProcessor& processor);

    /** The number of parameters the processor has. */
    int numParameters();

    /** The processor's state blob. */
    juce::MemoryBlock stateOf (BitCrusherAudioProcessor& processor);

    class ProcessorFixture
    {
    public:
        explicit ProcessorFixture (double sampleRate = 48000.0, int blockSize = 512);

        /** Sets a parameter in its own units (dB, Hz, index, 0/1) as a host would. */
        void set (const char* parameterID, float value);

        /** Current value of a parameter in its own units. */
        float get (const char* parameterID) const;

        /** Calls prepareToPlay with the fixture's rate and block size. */
        void prepare();

        /** Processes the buffer in place as one block. */
        void process (juce::AudioBuffer<float>& buffer);

        /** Processes silence for the given number of samples, block by block. */
        void runSilence (int numSamples);

        /** Processes a copy of the input, block by block, and returns it. */
        juce::AudioBuffer<float> processInBlocks (const juce::AudioBuffer<float>& input);

        std::unique_ptr<BitCrusherAudioProcessor> processor;
        double sampleRate;
        int blockSize;
    };
}
