/*
 * Shows one of three pages at a time below a row of tabs. The tabs form a radio group, and a click
 * on one leads through its onClick to showPage, which sets the tab and the visibility of all three
 * pages together. The tabs belong to the EditorControls member, while the pages are members of the
 * strip itself.
 */
#include "editor/EditorStrip.h"

#include "processor/BitCrusherAudioProcessor.h"

namespace
{
    // A radio group acts among buttons of the same parent with the same ID. The ID must not be 0,
    // which JUCE reads as no group.
    constexpr int tabsGroup = 4701;
}

EditorStrip::EditorStrip (BitCrusherAudioProcessor& processor, juce::AudioProcessorValueTreeState& state)
    : controls (*this, state),
      converterPage (state),
      followerPage (state, processor.followerLevel, processor.sidechainConnected),
      widthPage (state)
{
    using C = EditorControls;

    // The group's own title gives way to the tabs, which stand where it was.
    controls.addGroup ("Strip Group", "", { 0, 0, width, height }, true);
    converterTab = &controls.addTextButton ("Converter Tab", "Converter", { 10, 0, 90, 18 });
    followerTab = &controls.addTextButton ("Follower Tab", "Follower", { 104, 0, 90, 18 });
    widthTab = &controls.addTextButton ("Width Tab", "Width", { 198, 0, 90, 18 });

    for (auto* tab : { converterTab, followerTab, widthTab })
    {
        // With the radio group below, a click turns a tab on and its neighbours off, and a click
        // on the chosen tab leaves it on.
        tab->setClickingTogglesState (true);
        tab->setRadioGroupId (tabsGroup);
        // addTextButton makes a button that is orange while off. A tab is to be orange only while
        // chosen, so its colours are replaced here.
        tab->setColour (juce::TextButton::buttonColourId, juce::Colour (C::nearBlack));
        tab->setColour (juce::TextButton::buttonOnColourId, juce::Colour (C::orange));
        tab->setColour (juce::TextButton::textColourOffId, juce::Colour (C::grey));
        tab->setColour (juce::TextButton::textColourOnId, juce::Colour (C::black));
    }

    converterTab->setTooltip (juce::translate ("The converter: rate in hertz, anti-alias, curve, dither and jitter"));
    followerTab->setTooltip (juce::translate ("The envelope follower: crush that follows the input or a sidechain"));
    widthTab->setTooltip (juce::translate ("Width and asymmetry: stereo spread, the LFOs' stereo phase and bias"));
    // A tab is told of a click also when the other one turns it off: only the one turned on
    // shows its page.
    converterTab->onClick = [this] { if (converterTab->getToggleState()) showPage (Page::converter); };
    followerTab->onClick = [this] { if (followerTab->getToggleState()) showPage (Page::follower); };
    widthTab->onClick = [this] { if (widthTab->getToggleState()) showPage (Page::width); };

    for (auto* page : std::initializer_list<juce::Component*> { &converterPage, &followerPage, &widthPage })
    {
        // The pages are added hidden, so none shows until showPage picks one. They start at y =
        // 20, clear of the 18 pixel tabs, which leaves them 720 × 90.
        addChildComponent (*page);
        page->setBounds (0, 20, width, height - 20);
    }

    // Clicks on the strip's empty areas pass through to what lies behind, while its children still
    // receive theirs.
    setInterceptsMouseClicks (false, true);
    showPage (Page::converter);
}

EditorStrip::~EditorStrip() = default;

void EditorStrip::showPage (Page page)
{
    auto* tab = page == Page::converter ? converterTab : page == Page::follower ? followerTab : widthTab;
    // Without a notification the tab's onClick does not run and call back into this method. The
    // radio group still turns the other tabs off. After a click the tab is already on, and this
    // changes nothing.
    tab->setToggleState (true, juce::dontSendNotification);
    converterPage.setVisible (page == Page::converter);
    followerPage.setVisible (page == Page::follower);
    widthPage.setVisible (page == Page::width);
}

std::vector<std::pair<juce::Component*, const char*>> EditorStrip::controlsInTabOrder() const
{
    std::vector<std::pair<juce::Component*, const char*>> order { { converterTab, "Converter page" }, { followerTab, "Follower page" },
                                                                  { widthTab, "Width page" } };

    // The controls of hidden pages are listed too, so the order is the same whichever page is
    // chosen.
    for (const auto& page : { converterPage.controlsInTabOrder(), followerPage.controlsInTabOrder(), widthPage.controlsInTabOrder() })
        order.insert (order.end(), page.begin(), page.end());

    return order;
}
