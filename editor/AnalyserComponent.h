#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

/**
    A live magnitude spectrum of the output, drawn as one orange line: 512 points on a
    skewed frequency axis, −48 … +24 dB relative to the transform size.

    The audio thread pushes samples into a 2048-sample FIFO; a full FIFO is handed to the
    message thread through one atomic flag when the previous block has been drawn, and is
    dropped otherwise. The message thread windows, transforms and draws it every 33 ms, but
    only while the analyser is showing: the processor owns it for the whole session, and
    most of the time no editor shows it. Without an editor its timer does not run at all,
    so an instance without a window never wakes the message thread for it. The audio side
    never allocates, transforms or waits.
*/
class AnalyserComponent : public juce::Component,
                          public juce::Timer
{
public:
    /** Creates the analyser with a flat curve; its timer starts when an editor takes it. */
    AnalyserComponent();

    /** Stops the timer. */
    ~AnalyserComponent() override;

    /** Adds one output sample; called on the audio thread. */
    void pushSample (float sample) noexcept;

    /** Adds output samples in order, exactly as pushSample() one by one; audio thread. */
    void pushSamples (const float* samples, int numSamples) noexcept;

    /** While showing, draws a waiting block (drawPendingBlock); otherwise does nothing. */
    void timerCallback() override;

    /** If a block is waiting, computes its curve and repaints. */
    void drawPendingBlock();

    /** Runs the timer while an editor holds the analyser, and stops it when none does. */
    void parentHierarchyChanged() override;

    /** Draws the background and the curve. */
    void paint (juce::Graphics& g) override;

    /** Returns point i (0 … 511) of the curve: 0 at the bottom edge, 1 at the top. */
    float getScopeLevel (int point) const noexcept { return scopeLevels[(size_t) point]; }

    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int scopeSize = 512;

    /** The timer's period while blocks arrive, and after a second without any. */
    static constexpr int intervalMs = 33, restIntervalMs = 250;

private:
    void computeScope();

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> hannWindow { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann };
    std::array<float, fftSize> sampleFifo {};
    std::array<float, 2 * fftSize> fftBlock {};
    int fifoFill = 0;
    std::atomic<bool> blockReady { false };
    std::array<float, scopeSize> scopeLevels {};
    int idleTicks = 0;
    static constexpr int idleTicksBeforeRest = 30;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserComponent)
};
