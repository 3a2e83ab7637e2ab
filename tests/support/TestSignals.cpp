/*
 * Builds test signals, compares buffers and drives one processor as a host would. The fixture owns
 * the processor and holds the rate and block size, which prepare() passes on before audio is
 * processed. The block-wise helpers cut longer material into pieces of at most that block size and
 * send each through process(). Parameters are set and read in their own units here, while the
 * processor's parameter objects work on a scale from 0 to 1.
 */
#include "support/TestSignals.h"

#include <cstring>

#include <cmath>

namespace test
{
    juce::AudioBuffer<float> makeSine (double frequencyHz, double sampleRate, int numSamples,
                                       int numChannels, float amplitude)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            // The phase comes from the sample index in double precision instead of being
            // accumulated, so rounding errors don't build up over long buffers. At 12000 Hz and a
            // rate of 48000, sample 1 is a quarter turn and equals the amplitude.
            const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate);

            for (int c = 0; c < numChannels; ++c)
                buffer.setSample (c, i, value);
        }

        return buffer;
    }

    juce::AudioBuffer<float> makeConstant (float value, int numSamples, int numChannels)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);

        return buffer;
    }

    bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // The shapes must match first, because the comparison below reads as many samples from b
        // as a has.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        // Comparing bytes is stricter than ==: 0.0 and -0.0 differ here, while two NaNs with the
        // same bits match.
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        jassert (a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples());
        float result = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                result = std::max (result, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return result;
    }

    FixedPlayHead::FixedPlayHead (double bpm, double ppqPosition, bool playing)
    {
        position.setBpm (bpm);
        position.setPpqPosition (ppqPosition);
        position.setIsPlaying (playing);
    }

    juce::Optional<juce::AudioPlayHead::PositionInfo> FixedPlayHead::getPosition() const
    {
        return position;
    }

    ProcessorFixture::ProcessorFixture (double rate, int size)
        : processor (std::make_unique<BitCrusherAudioProcessor>()), sampleRate (rate), blockSize (size)
    {
        processor->enableAllBuses();
    }

    void ProcessorFixture::set (const char* parameterID, float value)
    {
        auto* parameter = processor->parameters.getParameter (parameterID);
        jassert (parameter != nullptr);
        // Hosts speak in normalised values, so the value is converted through the parameter's own
        // range first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    std::map<juce::String, float> parameterValues (const BitCrusherAudioProcessor& processor)
    {
        std::map<juce::String, float> values;

        // Parameters without a range have no identifier to list here and are passed over.
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[withId->getParameterID()] = withId->convertFrom0to1 (withId->getValue());

        return values;
    }

    int numParameters()
    {
        // The count is taken from a temporary processor on the first call and kept for later ones.
        static const auto count = BitCrusherAudioProcessor().getParameters().size();
        return count;
    }

    juce::MemoryBlock stateOf (BitCrusherAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    float ProcessorFixture::get (const char* parameterID) const
    {
        // The raw value is already in the parameter's own units, so no conversion is needed. The
        // identifier must exist in the tree.
        return processor->parameters.getRawParameterValue (parameterID)->load();
    }

    void ProcessorFixture::prepare()
    {
        processor->prepareToPlay (sampleRate, blockSize);
    }

    void ProcessorFixture::process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    void ProcessorFixture::runSilence (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int done = 0; done < numSamples; done += blockSize)
        {
            // The last block may be shorter: 1200 samples in blocks of 512 run as 512, 512 and
            // 176. The final argument keeps the allocated memory when the size shrinks.
            buffer.setSize (2, std::min (blockSize, numSamples - done), false, false, true);
            // Processing happens in place, so the previous block's output has to be wiped each
            // time.
            buffer.clear();
            process (buffer);
        }
    }

    juce::AudioBuffer<float> ProcessorFixture::processInBlocks (const juce::AudioBuffer<float>& input)
    {
        auto output = input;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            // This buffer only refers to output's samples from start onwards, so processing it
            // writes straight into the result. With 1000 samples and blocks of 512, the lengths
            // are 512 and 488.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                            std::min (blockSize, output.getNumSamples() - start));
            process (block);
        }

        return output;
    }
}
