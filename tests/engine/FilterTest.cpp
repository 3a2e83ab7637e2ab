/*
 * Tests the filter stage alone and inside the whole processor: its pass-through, responses, cutoff
 * limits and return to rest. The fixture sends its settings as parameter changes, prepares the
 * filter, then feeds it audio in place along with a buffer of cutoff offsets in Hz. The filter
 * writes the cutoff it used back into that buffer, which is how the limits are read. Its state
 * carries over from one run to the next, so a test can charge it first and then listen to what
 * silence brings out.
 */
#include "dsp/FilterTPT.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // A filter stage fed directly, with no LFO contribution to the cutoff.
    struct FilterFixture
    {
        // The settings go in before prepare, so the filter starts with them in place. The 4096
        // given to prepare is the longest piece that run passes on; change both together.
        FilterFixture (double rate, float frequencyHz, float quality, int type, bool active = true)
            : sampleRate (rate)
        {
            filter.parameterChanged ("frequency", frequencyHz);
            filter.parameterChanged ("quality", quality);
            filter.parameterChanged ("filter type", (float) type);
            filter.parameterChanged ("filter_active", active ? 1.0f : 0.0f);
            filter.prepare (sampleRate, 4096, 2);
        }

        void run (juce::AudioBuffer<float>& block, float cutoffContributionHz = 0.0f)
        {
            for (int start = 0; start < block.getNumSamples(); start += 4096)
            {
                const auto n = std::min (4096, block.getNumSamples() - start);
                juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), block.getNumChannels(), start, n);
                // One channel of offsets serves all audio channels. The old contents are neither
                // kept nor cleared, as the fill below writes every sample; the last argument lets
                // a shorter piece reuse the memory.
                cutoff.setSize (1, n, false, false, true);
                juce::FloatVectorOperations::fill (cutoff.getWritePointer (0), cutoffContributionHz, n);
                filter.process (piece, cutoff);
            }
        }

        // Steady-state gain in dB of a sine at the given frequency.
        double gainDb (double frequencyHz)
        {
            // One second of signal, of which only the second half is measured. The first half lets
            // the onset, and whatever an earlier call left in the filter, die away.
            const auto length = (int) sampleRate;
            auto block = test::makeSine (frequencyHz, sampleRate, length, 1);
            const auto in = block;
            run (block);
            const auto half = length / 2;
            return juce::Decibels::gainToDecibels ((double) block.getRMSLevel (0, half, half) / in.getRMSLevel (0, half, half));
        }

        double sampleRate;
        FilterTPT filter;
        juce::AudioBuffer<float> cutoff;
    };
}

TEST (Filter, OffIsBitExactPassThroughWhateverItsSettings)
{
    for (const auto type : { 0, 1, 2 })
    {
        // The high resonance, and the offset passed to run below, would plainly change the signal
        // if the filter touched it at all.
        FilterFixture fixture (48000.0, 300.0f, 12.0f, type, false);
        auto block = test::makeSine (1234.0, 48000.0, 2048);
        const auto in = block;
        fixture.run (block, 5000.0f);
        EXPECT_EQ (test::maxDifference (block, in), 0.0f) << "type " << type;
    }
}

TEST (Filter, TypeChoicesGiveLowHighAndBandPassResponses)
{
    // Cutoff 1 kHz at 44.1 kHz, resonance 1/√2 (Butterworth): −3 dB at the cutoff for low-
    // and high-pass, 12 dB per octave outside; the band-pass peaks at 20·log10(0.707).
    struct Case { int type; const char* name; double at100, at1k, at10k; };
    // 100 Hz and 10 kHz lie a decade either side of the cutoff: 12 dB per octave makes about 40 dB
    // there, and the band-pass, with half that slope on each side, about 20 dB.
    const Case cases[] {
        { 0, "lowpass", 0.0, -3.0, -41.0 },
        { 1, "highpass", -40.0, -3.0, 0.0 },
        { 2, "bandpass", -20.0, -3.0, -21.0 },
    };

    for (const auto& c : cases)
    {
        FilterFixture fixture (44100.0, 1000.0f, 0.7071f, c.type);
        EXPECT_NEAR (fixture.gainDb (100.0), c.at100, 2.0) << c.name;
        EXPECT_NEAR (fixture.gainDb (1000.0), c.at1k, 0.5) << c.name;
        EXPECT_NEAR (fixture.gainDb (10000.0), c.at10k, 3.0) << c.name;
    }

    FilterFixture lowpass (44100.0, 1000.0f, 0.7071f, 0);
    // 2 and 4 kHz are an octave apart and both well above the cutoff, so their difference is the
    // slope itself.
    EXPECT_NEAR (lowpass.gainDb (2000.0) - lowpass.gainDb (4000.0), 12.0, 1.5);
}

TEST (Filter, CutoffIsLimitedToTenHertzAndFortyNinePercentOfTheRate)
{
    FilterFixture top (44100.0, 20000.0f, 0.7f, 0);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    top.run (block, 20000.0f);
    // 20000 + 20000 Hz is over the limit of 0.49 * 44100 = 21609 Hz.
    EXPECT_FLOAT_EQ (top.cutoff.getSample (0, 63), 21609.0f);

    FilterFixture plain (44100.0, 20000.0f, 0.7f, 0);
    plain.run (block, 0.0f);
    // Below the limit the cutoff stays as set, so the value above comes from the limit and not
    // from the setting.
    EXPECT_FLOAT_EQ (plain.cutoff.getSample (0, 63), 20000.0f);

    FilterFixture bottom (44100.0, 50.0f, 0.7f, 0);
    bottom.run (block, -1000.0f);
    // 50 - 1000 = -950 Hz is raised to the lower limit.
    EXPECT_FLOAT_EQ (bottom.cutoff.getSample (0, 63), 10.0f);
}

TEST (Filter, RestartsFromRestAfterSwitchingOrAReset)
{
    struct Case { const char* what; std::function<void (FilterTPT&)> restart; bool expectRest; };
    // Off and on follow each other with no block in between, so the filter has to remember the
    // switch itself. The last case is the control: it shows that a charged filter is heard when
    // nothing restarts it.
    const Case cases[] {
        { "filter_active off and on", [] (FilterTPT& f) { f.parameterChanged ("filter_active", 0.0f);
                                                          f.parameterChanged ("filter_active", 1.0f); }, true },
        { "reset request", [] (FilterTPT& f) { f.requestReset(); }, true },
        { "nothing", [] (FilterTPT&) {}, false },
    };

    for (const auto& c : cases)
    {
        FilterFixture fixture (48000.0, 200.0f, 4.0f, 0);
        // A constant input leaves the low-pass holding a level that would ring out into the
        // silence.
        auto charge = test::makeConstant (1.0f, 2000);
        fixture.run (charge);

        c.restart (fixture.filter);
        juce::AudioBuffer<float> silence (2, 256);
        silence.clear();
        fixture.run (silence);

        if (c.expectRest)
            EXPECT_EQ (silence.getMagnitude (0, 256), 0.0f) << c.what;
        else
            EXPECT_GT (silence.getMagnitude (0, 256), 0.01f) << c.what;
    }
}

TEST (Filter, PrePostPlacesTheFilterBeforeOrAfterTheCrusher)
{
    // The only values one bit can give here, compared exactly, so the least smoothing after the
    // crusher counts as off the grid.
    auto isOneBitLevel = [] (float v) { return v == -1.0f || v == -0.5f || v == 0.0f || v == 0.5f || v == 1.0f; };

    for (const auto post : { false, true })
    {
        test::ProcessorFixture fixture;
        fixture.set ("bits", 1.0f);
        fixture.set ("drywet", 1.0f);
        fixture.set ("filter_active", 1.0f);
        fixture.set ("frequency", 500.0f);
        fixture.set ("pre / post", post ? 1.0f : 0.0f);
        fixture.prepare();
        fixture.runSilence (4800);

        auto block = test::makeSine (220.0, fixture.sampleRate, fixture.blockSize, 2, 0.9f);
        fixture.process (block);

        int offGrid = 0;
        for (int i = 0; i < block.getNumSamples(); ++i)
            offGrid += isOneBitLevel (block.getSample (0, i)) ? 0 : 1;

        // Filtered last, the staircase is smoothed; crushed last, every sample is on the grid.
        if (post)
            EXPECT_GT (offGrid, block.getNumSamples() / 2);
        else
            EXPECT_EQ (offGrid, 0);
    }

    // Moving the filter clears its state: after a charge, silence comes out as silence.
    test::ProcessorFixture fixture;
    fixture.set ("drywet", 1.0f);
    fixture.set ("filter_active", 1.0f);
    fixture.set ("frequency", 100.0f);
    fixture.set ("quality", 5.0f);
    fixture.set ("pre / post", 1.0f);
    fixture.prepare();
    auto charge = test::makeConstant (0.8f, fixture.blockSize);
    fixture.process (charge);

    // The filter is charged after the crusher and then moved before it. At 100 Hz, any state it
    // kept would still be sounding in the next block.
    fixture.set ("pre / post", 0.0f);
    juce::AudioBuffer<float> silence (2, fixture.blockSize);
    silence.clear();
    fixture.process (silence);
    EXPECT_EQ (silence.getMagnitude (0, fixture.blockSize), 0.0f);
}
