#pragma once

#include "editor/EditorControls.h"
#include "editor/FollowerLevelBar.h"
#include "editor/MyLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/**
    The envelope follower's controls, a page of the strip below the editor's original
    layout: what it listens to, its attack and release, how far it moves the bit depth, the
    hold, the cutoff and Dry/Wet, and a bar that shows its level as it moves. Where the
    follower listens to the sidechain and none is connected, the page says so.
*/
class FollowerPage : public juce::Component,
                     private juce::Timer
{
public:
    /** The page for the parameters of state, with the level and connection the processor
        leaves after each block. */
    FollowerPage (juce::AudioProcessorValueTreeState& state, const std::atomic<float>& level,
                  const std::atomic<bool>& sidechainConnected);
    ~FollowerPage() override;

    /** Brings the sidechain's note in line with the source and the connection. */
    void paint (juce::Graphics& g) override;

    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** The controls in the order the keyboard visits them, with what a screen reader says. */
    std::vector<std::pair<juce::Component*, const char*>> controlsInTabOrder() const;

    /** Whether the page says that no sidechain is connected. */
    bool showsNoSidechain() const;

private:
    void timerCallback() override;
    void followShowing();
    void updateNote();

    enum { attackKnob, releaseKnob, bitsKnob, holdKnob, cutoffKnob, mixKnob, numLooks };

    std::array<MyLookAndFeel, numLooks> looks;
    EditorControls controls;
    const std::atomic<bool>& connected;

    juce::ComboBox* sourceList = nullptr;
    juce::Label* noSidechain = nullptr;
    std::array<juce::Slider*, numLooks> knobs {};
    FollowerLevelBar* levelBar = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FollowerPage)
};
