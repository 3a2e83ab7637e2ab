#include "editor/AnalyserComponent.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Pushes a block of 2048 samples plus one, the sample that hands the block over.
    void pushBlock (AnalyserComponent& analyser, double frequencyHz, double sampleRate, float amplitude = 1.0f)
    {
        for (int i = 0; i <= AnalyserComponent::fftSize; ++i)
            analyser.pushSample (amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate));
    }

    int peakPoint (const AnalyserComponent& analyser)
    {
        int peak = 0;
        for (int i = 1; i < AnalyserComponent::scopeSize; ++i)
            if (analyser.getScopeLevel (i) > analyser.getScopeLevel (peak))
                peak = i;
        return peak;
    }

    float maximumLevel (const AnalyserComponent& analyser)
    {
        return analyser.getScopeLevel (peakPoint (analyser));
    }
}

TEST (Analyser, SilenceLiesOnTheBottomEdge)
{
    AnalyserComponent analyser;
    analyser.setBounds (0, 0, 390, 98);
    pushBlock (analyser, 0.0, 44100.0, 0.0f);
    analyser.drawPendingBlock();
    EXPECT_EQ (maximumLevel (analyser), 0.0f);

    // Drawn: the orange line runs along the last row, nothing above it.
    const auto image = analyser.createComponentSnapshot (analyser.getLocalBounds());
    int orangeAbove = 0, orangeBottom = 0;
    for (int x = 0; x < 390; ++x)
        for (int y = 0; y < 98; ++y)
            if (image.getPixelAt (x, y).getRed() > 0x80)
                (y >= 96 ? orangeBottom : orangeAbove)++;

    EXPECT_EQ (orangeAbove, 0);
    EXPECT_GT (orangeBottom, 300);
}

TEST (Analyser, SinesLandWhereAndAsHighAsExpected)
{
    // A full-scale sine centred on bin 100: magnitude 1024 of 2048, −6 dB, 0.583 of the height.
    AnalyserComponent centred;
    pushBlock (centred, 100.0 * 44100.0 / 2048.0, 44100.0);
    centred.drawPendingBlock();
    EXPECT_NEAR (maximumLevel (centred), (48.0f - 6.02f) / 72.0f, 0.01f);

    AnalyserComponent oneKilohertz;
    pushBlock (oneKilohertz, 1000.0, 44100.0);
    oneKilohertz.drawPendingBlock();
    EXPECT_GT (peakPoint (oneKilohertz), 64);
    EXPECT_LT (peakPoint (oneKilohertz), 128);

    // 18 kHz is above the highest bin shown (729, 15.7 kHz): only window leakage remains.
    AnalyserComponent high;
    pushBlock (high, 18000.0, 44100.0);
    high.drawPendingBlock();
    EXPECT_LT (maximumLevel (high), 0.05f);
}

TEST (Analyser, APendingBlockIsKeptAndLaterFullFifosAreDropped)
{
    AnalyserComponent analyser;
    pushBlock (analyser, 1000.0, 44100.0);      // handed over, not yet drawn
    const auto fill = [&] (double hz) { for (int i = 0; i < AnalyserComponent::fftSize; ++i)
                                            analyser.pushSample ((float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0)); };
    fill (10000.0);                              // two more full FIFOs while the message thread sleeps
    fill (10000.0);

    analyser.drawPendingBlock();                    // draws the first, pending block
    const auto first = peakPoint (analyser);
    EXPECT_GT (first, 64);
    EXPECT_LT (first, 128);

    analyser.drawPendingBlock();                    // nothing new was handed over meanwhile
    EXPECT_EQ (peakPoint (analyser), first);

    fill (10000.0);                              // the next full FIFO goes through
    analyser.pushSample (0.0f);
    analyser.drawPendingBlock();
    EXPECT_GT (peakPoint (analyser), 400);
}

TEST (Analyser, ProcessorFeedsChannelZeroAfterTheOutputGain)
{
    for (const auto channelWithSignal : { 0, 1 })
    {
        test::ProcessorFixture fixture (44100.0, 512);
        fixture.prepare();

        for (int block = 0; block < 6; ++block)
        {
            auto buffer = test::makeSine (1000.0, 44100.0, 512, 2, 0.5f);
            buffer.clear (1 - channelWithSignal, 0, 512);
            fixture.process (buffer);
        }

        fixture.processor->analyser.drawPendingBlock();
        const auto level = maximumLevel (fixture.processor->analyser);

        if (channelWithSignal == 0)
            EXPECT_GT (level, 0.5f);
        else
            EXPECT_EQ (level, 0.0f);
    }
}

TEST (Analyser, TransformsNothingWhileNoEditorShowsIt)
{
    test::ProcessorFixture fixture (44100.0, 512);
    fixture.prepare();
    auto& analyser = fixture.processor->analyser;
    const auto playSine = [&]
    {
        for (int block = 0; block < 6; ++block)
        {
            auto buffer = test::makeSine (1000.0, 44100.0, 512, 2, 0.5f);
            fixture.process (buffer);
        }
    };

    // Without an editor nothing wakes the message thread for the analyser.
    EXPECT_FALSE (analyser.isTimerRunning());
    playSine();
    analyser.timerCallback();
    EXPECT_EQ (maximumLevel (analyser), 0.0f) << "transformed a block nobody sees";

    {
        // An editor that exists but is not on screen: the timer checks at the resting rate
        // and transforms nothing.
        std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (analyser.isTimerRunning());
        playSine();
        analyser.timerCallback();
        EXPECT_EQ (maximumLevel (analyser), 0.0f) << "transformed a block while not showing";
        EXPECT_EQ (analyser.getTimerInterval(), AnalyserComponent::restIntervalMs);
    }

    EXPECT_FALSE (analyser.isTimerRunning()) << "the timer outlived the editor";

    // What is waiting is still drawn once an editor shows it.
    analyser.drawPendingBlock();
    EXPECT_GT (maximumLevel (analyser), 0.5f);
}
