// What an upstream plugin, a host or a damaged session can throw at the processor: non-finite
// and absurdly large samples, and state blobs with broken values. None of it may reach the
// output, stick in a stage, or be written back.

#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    using Patch = std::vector<std::pair<const char*, float>>;

    const Patch filterPre { { "filter_active", 1.0f }, { "quality", 20.0f }, { "frequency", 900.0f } };
    const Patch filterPost { { "filter_active", 1.0f }, { "pre / post", 1.0f }, { "filter type", 2.0f },
                             { "quality", 40.0f }, { "bits", 6.0f }, { "Rate", 5.0f } };
    const Patch everythingAtMaximum { { "filter_active", 1.0f }, { "quality", 40.0f }, { "frequency", 20000.0f },
                                      { "amount1", 24.0f }, { "amount2", 200.0f }, { "amount3", 20000.0f },
                                      { "Rate", 200.0f }, { "rate1", 20.0f }, { "rate2", 20.0f }, { "rate3", 20.0f },
                                      { "waveform2", 4.0f }, { "Gain In", 24.0f }, { "Gain Out", 24.0f },
                                      { "drywet", 0.7f } };
    const Patch oneBitLongHold { { "bits", 1.0f }, { "Rate", 200.0f }, { "amount2", 200.0f }, { "drywet", 1.0f } };
    // The anti-aliased depth swept from 1 to 24 bits, plain and through the converter.
    const Patch depthSwept { { "antialias_depth", 1.0f }, { "bits", 12.0f }, { "amount1", 24.0f }, { "rate1", 7.0f },
                             { "Gain In", 24.0f }, { "drywet", 1.0f } };
    const Patch depthSweptMuLaw { { "antialias_depth", 1.0f }, { "curve", 1.0f }, { "dither", 1.0f }, { "bits", 12.0f },
                                  { "amount1", 24.0f }, { "rate1", 7.0f }, { "Rate", 3.0f }, { "drywet", 1.0f } };
    // Each channel on its own clock in Hz, with its own anti-alias filters, LFOs ahead on the
    // right, and the uneven quantiser with its DC blocker.
    const Patch widthAndBias { { "spread", 100.0f }, { "lfo_phase", 180.0f }, { "bias", -1.0f }, { "bits", 3.0f },
                               { "rate_unit", 1.0f }, { "rate_hz", 3000.0f }, { "antialias", 1.0f }, { "amount2", 200.0f },
                               { "amount1", 20.0f }, { "amount3", 20000.0f }, { "filter_active", 1.0f }, { "quality", 40.0f },
                               { "antialias_depth", 1.0f }, { "Gain In", 24.0f }, { "drywet", 1.0f } };

    /** Processes a signal block by block through a freshly made processor with the patch. */
    juce::AudioBuffer<float> render (const Patch& patch, const juce::AudioBuffer<float>& input, int blockSize = 256)
    {
        test::ProcessorFixture fixture (44100.0, blockSize);
        fixture.processor->setRandomSeed (99);

        for (const auto& [id, value] : patch)
            fixture.set (id, value);

        fixture.prepare();
        auto output = input;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            fixture.process (block);

            EXPECT_TRUE (std::isfinite (fixture.processor->inputLevel.load()));
            EXPECT_TRUE (std::isfinite (fixture.processor->outputLevel.load()));
            EXPECT_TRUE (std::isfinite (fixture.processor->followerLevel.load()));
        }

        return output;
    }

    int countNonFinite (const juce::AudioBuffer<float>& buffer)
    {
        int count = 0;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                count += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;

        return count;
    }
}

TEST (HostileAudio, NonFiniteSamplesCountAsSilenceAndNeverStick)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const auto clean = test::makeSine (330.0, 44100.0, 44100, 2, 0.8f);

    for (const auto* patch : { &filterPre, &filterPost, &everythingAtMaximum, &oneBitLongHold, &depthSwept, &depthSweptMuLaw, &widthAndBias })
    {
        // Inf and 1e38 at +24 dB input gain overflow to infinity in the input stage.
        for (const auto bad : { nan, inf, -inf, 1.0e38f })
        {
            auto hostile = clean, silenced = clean;

            for (int i = 10000; i < 10010; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    hostile.setSample (c, i, bad);
                    silenced.setSample (c, i, 0.0f);
                }

            auto withGain = *patch;
            if (bad == 1.0e38f)
                withGain.push_back ({ "Gain In", 24.0f });

            const auto out = render (withGain, hostile);
            EXPECT_EQ (countNonFinite (out), 0) << bad;
            // The same as the bad samples replaced by silence, bit for bit: nothing of them
            // stays behind in the filter, the held samples or the smoothers.
            EXPECT_TRUE (test::bitIdentical (out, render (withGain, silenced))) << bad;
        }
    }
}

TEST (HostileAudio, NonFiniteSamplesOnTheSidechainNeverReachTheOutputOrTheFollower)
{
    // The follower on the sidechain, moving the bit depth and the cutoff. A NaN or an
    // infinity there counts as silence, bit for bit; a huge finite sample is limited.
    const Patch follow { { "drywet", 1.0f }, { "follow_source", 1.0f }, { "follow_bits", -16.0f },
                         { "filter_active", 1.0f }, { "follow_cutoff", 5000.0f } };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const auto pad = test::makeSine (220.0, 44100.0, 44100, 2, 0.05f);
    const auto kicks = test::makeSine (60.0, 44100.0, 44100, 2, 0.9f);

    // The pad on the input, the kicks on the sidechain, ten sidechain samples set to a value.
    const auto withSidechain = [&] (float value)
    {
        juce::AudioBuffer<float> four (4, 44100);
        for (int c = 0; c < 4; ++c)
            four.copyFrom (c, 0, c < 2 ? pad : kicks, c % 2, 0, 44100);

        for (int i = 10000; i < 10010; ++i)
            for (int c = 2; c < 4; ++c)
                four.setSample (c, i, value);

        return four;
    };

    const auto mainChannels = [] (const juce::AudioBuffer<float>& four)
    {
        juce::AudioBuffer<float> two (2, four.getNumSamples());
        for (int c = 0; c < 2; ++c)
            two.copyFrom (c, 0, four, c, 0, four.getNumSamples());
        return two;
    };

    for (const auto bad : { nan, inf, -inf, 1.0e38f })
    {
        const auto out = mainChannels (render (follow, withSidechain (bad)));
        EXPECT_EQ (countNonFinite (out), 0) << bad;

        if (! std::isfinite (bad))
        {
            EXPECT_TRUE (test::bitIdentical (out, mainChannels (render (follow, withSidechain (0.0f))))) << bad;
        }
    }
}

TEST (HostileAudio, FiniteInputNeverGivesNonFiniteOutput)
{
    struct Signal { const char* name; juce::AudioBuffer<float> samples; };
    std::vector<Signal> signals;
    signals.push_back ({ "full-scale square", test::makeSine (50.0, 44100.0, 22050, 2, 1.0f) });
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 22050; ++i)
            signals.back().samples.setSample (c, i, signals.back().samples.getSample (c, i) >= 0.0f ? 1.0f : -1.0f);
    signals.push_back ({ "DC", test::makeConstant (1.0f, 22050) });
    signals.push_back ({ "largest float", test::makeConstant (std::numeric_limits<float>::max(), 22050) });
    signals.push_back ({ "1e30 sine", test::makeSine (3000.0, 44100.0, 22050, 2, 1.0e30f) });

    for (const auto* patch : { &filterPre, &filterPost, &everythingAtMaximum, &oneBitLongHold, &depthSwept, &depthSweptMuLaw, &widthAndBias })
        for (const auto& signal : signals)
            EXPECT_EQ (countNonFinite (render (*patch, signal.samples)), 0) << signal.name;
}

TEST (HostileAudio, OrdinaryAudioAfterAHugeSpikeIsOrdinaryAgain)
{
    // A finite spike far beyond full scale is limited on the way in, so the resonant filter
    // rings at a bounded level and has died away a second later.
    auto input = test::makeSine (440.0, 44100.0, 88200, 2, 0.5f);
    for (int i = 100; i < 110; ++i)
        input.setSample (0, i, 3.0e38f);

    const auto out = render (filterPre, input);
    EXPECT_EQ (countNonFinite (out), 0);
    EXPECT_LT (out.getMagnitude (0, 44100, 44100), 2.0f);
}

//==============================================================================
namespace
{
    juce::MemoryBlock blobOf (const juce::String& params)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<BitcrushOutputParams>" + params + "</BitcrushOutputParams>"), blob);
        return blob;
    }

    juce::MemoryBlock saveState (BitCrusherAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }
}

TEST (HostileState, BrokenValuesKeepTheCurrentSettingAndOthersAreLimited)
{
    struct Case { const char* params; const char* id; float expected; };
    // The current setting before each load: bits 8, drywet 0.25, filter type 1, everything else default.
    const Case cases[] {
        { R"(<PARAM id="drywet" value="nan"/>)", "drywet", 0.25f },
        { R"(<PARAM id="quality" value="nan"/>)", "quality", 0.7f },
        { R"(<PARAM id="Gain In" value="-nan"/>)", "Gain In", 0.0f },
        { R"(<PARAM id="bits" value="nan"/>)", "bits", 8.0f },
        { R"(<PARAM id="bits" value="inf"/>)", "bits", 8.0f },
        { R"(<PARAM id="bits" value="abc"/>)", "bits", 8.0f },
        { R"(<PARAM id="bits" value="12abc"/>)", "bits", 8.0f },
        { R"(<PARAM id="bits" value=""/>)", "bits", 8.0f },
        { R"(<PARAM id="bits"/>)", "bits", 8.0f },
        { R"(<PARAM id="bits" value="1e9"/>)", "bits", 24.0f },
        { R"(<PARAM id="bits" value="-5"/>)", "bits", 1.0f },
        { R"(<PARAM id="frequency" value="1e300"/>)", "frequency", 20000.0f },
        { R"(<PARAM id="filter type" value="7"/>)", "filter type", 2.0f },
        { R"(<PARAM id="filter type" value="-3"/>)", "filter type", 0.0f },
        { R"(<PARAM id="filter_active" value="0.7"/>)", "filter_active", 1.0f },
        { R"(<PARAM id="bits" value="3"/><PARAM id="bits" value="5"/>)", "bits", 5.0f },
        { R"(<PARAM id="bits" value="3"/><PARAM id="bits" value="nan"/>)", "bits", 8.0f },
        // Unknown and foreign elements are dropped; a parameter missing from a blob gets its default.
        { R"(<PARAM id="colour" value="3"/><OTHER id="bits" value="3"/>)", "bits", 24.0f },
        { R"(<PARAM id="bits" value=" 6.5 "/>)", "bits", 6.5f },
        // An attribute written twice is not XML: the whole blob is refused, the setting stays.
        { R"(<PARAM id="bits" value="5" value="abc"/>)", "bits", 8.0f },
        { R"(<PARAM id="bits" value="abc" value="5"/>)", "bits", 8.0f },
        { R"(<PARAM id="bits" value="5" extra="1"><PARAM id="drywet" value="nan"/></PARAM>)", "bits", 5.0f },
    };

    for (const auto& c : cases)
    {
        test::ProcessorFixture fixture;
        fixture.set ("bits", 8.0f);
        fixture.set ("drywet", 0.25f);
        fixture.set ("filter type", 1.0f);

        const auto blob = blobOf (c.params);
        fixture.processor->setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (fixture.get (c.id), c.expected) << c.params;

        // What is written back is clean and loads to itself.
        const auto saved = saveState (*fixture.processor);
        const auto text = juce::String::createStringFromData (saved.getData(), (int) saved.getSize());
        EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf") || text.contains ("colour")
                      || text.contains ("OTHER")) << text;

        test::ProcessorFixture reloaded;
        reloaded.processor->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (saveState (*reloaded.processor), saved) << c.params;

        // And the sound is finite.
        fixture.prepare();
        auto block = test::makeSine (440.0, fixture.sampleRate, fixture.blockSize, 2, 0.5f);
        fixture.process (block);
        EXPECT_EQ (countNonFinite (block), 0) << c.params;
    }
}

TEST (HostileState, ValidBlobsLoadExactlyAsWritten)
{
    test::ProcessorFixture source;
    for (const auto& [id, value] : everythingAtMaximum)
        source.set (id, value);
    source.set ("bits", 5.55f);
    source.set ("sync filterFreq speed", 8.0f);
    const auto blob = saveState (*source.processor);

    test::ProcessorFixture target;
    target.processor->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (saveState (*target.processor), blob);

    for (auto* parameter : source.processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        EXPECT_EQ (ranged->getValue(), target.processor->parameters.getParameter (ranged->paramID)->getValue()) << ranged->paramID;
    }
}

TEST (HostileState, NonFiniteAutomationIsIgnored)
{
    // A host that sends NaN as a normalised value: the parameter may hold it, the sound must not.
    test::ProcessorFixture fixture;
    fixture.prepare();

    for (const auto* id : { "drywet", "quality", "Gain In", "Gain Out", "bits", "Rate", "frequency", "amount1", "rate2" })
    {
        auto* parameter = fixture.processor->parameters.getParameter (id);
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        // Put back to its default at once, so nothing holds the NaN.
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
        EXPECT_TRUE (std::isfinite (fixture.get (id))) << id;
    }

    fixture.set ("filter_active", 1.0f);
    auto block = test::makeSine (440.0, fixture.sampleRate, fixture.blockSize, 2, 0.5f);
    fixture.process (block);
    EXPECT_EQ (countNonFinite (block), 0);

    const auto saved = saveState (*fixture.processor);
    EXPECT_FALSE (juce::String::createStringFromData (saved.getData(), (int) saved.getSize()).containsIgnoreCase ("nan"));
}
