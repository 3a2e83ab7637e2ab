#pragma once

#include "editor/ConverterPage.h"
#include "editor/EditorControls.h"
#include "editor/FollowerPage.h"
#include "editor/WidthPage.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BitCrusherAudioProcessor;

/**
    The strip below the editor's original layout, in its style: a group whose title is a
    row of tabs, one per page (the converter's, the follower's, width and asymmetry), and the page chosen. The
    choice is the view's: it belongs to no state and starts at the converter.
*/
class EditorStrip : public juce::Component
{
public:
    EditorStrip (BitCrusherAudioProcessor& processor, juce::AudioProcessorValueTreeState& state);
    ~EditorStrip() override;

    enum class Page { converter, follower, width };

    /** Shows the page, as its tab does. */
    void showPage (Page page);

    ConverterPage& getConverterPage() noexcept { return converterPage; }
    FollowerPage& getFollowerPage() noexcept { return followerPage; }
    WidthPage& getWidthPage() noexcept { return widthPage; }

    /** The tabs, then the controls of every page, in the order the keyboard visits them
        (what is hidden it passes by), with what a screen reader says of each. */
    std::vector<std::pair<juce::Component*, const char*>> controlsInTabOrder() const;

    /** The strip's size, which its place in the editor's layout takes. */
    static constexpr int width = 720, height = 110;

private:
    EditorControls controls;
    ConverterPage converterPage;
    FollowerPage followerPage;
    WidthPage widthPage;
    juce::TextButton* converterTab = nullptr;
    juce::TextButton* followerTab = nullptr;
    juce::TextButton* widthTab = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorStrip)
};
