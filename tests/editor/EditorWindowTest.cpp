// The editor in a window on a display, as the standalone application and hosts show it
// (needs an X display: ctest runs it under Xvfb).

#include "editor/AnalyserComponent.h"
#include "editor/PluginEditor.h"

#include "support/Descendants.h"
#include "support/DesktopAtoms.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    const bool desktopAtomsExist = test::createDesktopAtoms();

    /** A top-level window that holds the editor below a button of its own, as the
        standalone application's window holds it below its "Options" button: keys reach the
        editor only if the editor, not the window's button, has the keyboard focus. */
    struct HostWindow : juce::Component
    {
        explicit HostWindow (juce::Component& editor)
        {
            addAndMakeVisible (options);
            options.setBounds (0, 0, 80, 30);
            addAndMakeVisible (editor);
            editor.setTopLeftPosition (0, 30);
            setSize (editor.getWidth(), editor.getHeight() + 30);
        }

        juce::TextButton options { "Options" };
    };
}

TEST (EditorWindow, CtrlZWorksAsSoonAsTheWindowOpensBeforeAnyClick)
{
    if (! desktopAtomsExist)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";

    test::ProcessorFixture fixture;
    auto& tree = fixture.processor->parameters;
    auto bits = [&] { return (float) tree.state.getChildWithProperty ("id", "bits").getProperty ("value"); };

    // An edit made before the editor opens, e.g. from a host's generic controls.
    fixture.processor->undoManager.beginNewTransaction();
    tree.getParameter ("bits")->setValueNotifyingHost (tree.getParameter ("bits")->convertTo0to1 (6.0f));
    ASSERT_TRUE (test::dispatchUntil ([&] { return bits() == 6.0f; }));
    fixture.processor->undoManager.beginNewTransaction();

    std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    HostWindow window (*editor);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    // The window gets the input focus as a window manager gives it to a window that opens
    // (no click anywhere), then the user presses Ctrl+Z.
    const auto centre = window.getScreenBounds().getCentre();
    ASSERT_TRUE (test::dispatchUntil ([&] { return test::windowDepthAt (centre.x, centre.y) >= 1; }));
    ASSERT_TRUE (test::giveInputFocus (window.getWindowHandle()));
    ASSERT_TRUE (test::dispatchUntil ([&] { return window.getPeer()->isFocused(); })) << "the window never got the X input focus";

    ASSERT_TRUE (test::pressKeysOnScreen ({ "Control_L" }, "z", [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }));
    EXPECT_TRUE (test::dispatchUntil ([&] { return bits() == 24.0f; })) << "Ctrl+Z did nothing: bits stayed " << bits();

    window.removeChildComponent (editor.get());
    editor = nullptr;
}

TEST (EditorWindow, TheAnalyserDrawsWhileTheWindowShows)
{
    if (! desktopAtomsExist)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";

    test::ProcessorFixture fixture (44100.0, 512);
    fixture.prepare();
    auto& analyser = fixture.processor->analyser;
    std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    HostWindow window (*editor);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    ASSERT_TRUE (test::dispatchUntil ([&] { return analyser.isShowing(); }));

    // Audio arrives while the window shows: the analyser's own timer draws it.
    const auto drawn = [&]
    {
        auto buffer = test::makeSine (1000.0, 44100.0, 512, 2, 0.5f);
        fixture.process (buffer);
        auto highest = 0.0f;
        for (int i = 0; i < AnalyserComponent::scopeSize; ++i)
            highest = std::max (highest, analyser.getScopeLevel (i));
        return highest > 0.5f;
    };
    EXPECT_TRUE (test::dispatchUntil (drawn)) << "the analyser never drew the sine";

    window.removeChildComponent (editor.get());
    editor = nullptr;
}

namespace
{
    /** The editor in a window with the X input focus, keys pressed as a user presses them. */
    struct KeyboardFixture
    {
        KeyboardFixture()
        {
            editor.reset (fixture.processor->createEditorIfNeeded());
            window = std::make_unique<HostWindow> (*editor);
            window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window->setVisible (true);
            const auto centre = window->getScreenBounds().getCentre();
            ready = test::dispatchUntil ([&] { return test::windowDepthAt (centre.x, centre.y) >= 1; })
                 && test::giveInputFocus (window->getWindowHandle())
                 && test::dispatchUntil ([&] { return window->getPeer()->isFocused(); });
        }

        ~KeyboardFixture()
        {
            window->removeChildComponent (editor.get());
            editor = nullptr;
        }

        bool press (const char* key, std::initializer_list<const char*> modifiers = {})
        {
            return test::pressKeysOnScreen (modifiers, key, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); });
        }

        juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

        /** The control of that name, on the editor or in a page of its strip. */
        juce::Component* find (const juce::String& name) const
        {
            return test::findNamed (*editor, name);
        }

        /** Orange pixels on the line just outside the control, where its focus ring goes. */
        int orangeAround (const juce::Component& control) const
        {
            const auto ringArea = editor->getLocalArea (&control, control.getLocalBounds()).expanded (2);
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            int count = 0;

            for (int x = ringArea.getX(); x < ringArea.getRight(); ++x)
            {
                const auto colour = image.getPixelAt (x, ringArea.getY());
                count += colour.getRed() > 0xd0 && colour.getGreen() > 0x70 && colour.getGreen() < 0xb0 && colour.getBlue() < 0x60 ? 1 : 0;
            }

            return count;
        }

        juce::String focusedTitle() const
        {
            auto* c = focused();
            return c == nullptr ? "(nothing)" : (c->getTitle().isNotEmpty() ? c->getTitle() : c->getName());
        }

        test::ProcessorFixture fixture;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<HostWindow> window;
        bool ready = false;
    };
}

TEST (EditorWindow, TabVisitsEveryControlInVisualOrderAndShiftTabGoesBack)
{
    if (! desktopAtomsExist)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";

    KeyboardFixture f;
    ASSERT_TRUE (f.ready) << "the window never got the X input focus";

    // The filter's own controls are off with the filter, so Tab passes them by; on, they
    // are visited. (RATE is on, Rate Hz off: the hold counts samples. A note-value list is
    // visited with its choices off, as the mouse reaches it too.)
    f.fixture.set ("filter_active", 1.0f);
    ASSERT_TRUE (test::dispatchUntil ([&]
    {
        for (auto* c : f.editor->getChildren())
            if (c->getName() == "Pre Post")
                return c->isEnabled();

        return false;
    })) << "the filter's controls never came on";

    const juce::StringArray expected {
        "Preset", "Previous preset", "Next preset", "Manual", "Editor size",
        "Input gain", "Output gain", "Load preset", "Save preset", "Undo", "Redo",
        "Filter on", "Filter after the crusher", "Filter type", "Filter cutoff", "Filter resonance",
        "Hold length", "Bit depth", "Dry/Wet",
        "Cutoff LFO speed", "Cutoff LFO amount", "Cutoff LFO waveform", "Cutoff LFO tempo sync", "Cutoff LFO note value",
        "Hold LFO speed", "Hold LFO amount", "Hold LFO waveform", "Hold LFO tempo sync", "Hold LFO note value",
        "Bit depth LFO speed", "Bit depth LFO amount", "Bit depth LFO waveform", "Bit depth LFO tempo sync",
        "Bit depth LFO note value",
        "Converter page", "Follower page", "Width page", "Rate unit", "Anti-alias", "Anti-alias depth", "Quantiser curve", "Dither", "Jitter",
    };

    juce::StringArray visited;

    for (int i = 0; i < expected.size(); ++i)
    {
        ASSERT_TRUE (f.press ("Tab"));
        ASSERT_TRUE (test::dispatchUntil ([&] { return f.focused() != nullptr && f.focused() != f.editor.get(); }));
        visited.add (f.focusedTitle());
    }

    EXPECT_EQ (visited.joinIntoString (" | "), expected.joinIntoString (" | "));

    // Back the same way.
    for (int i = expected.size() - 2; i >= expected.size() - 6; --i)
    {
        ASSERT_TRUE (f.press ("Tab", { "Shift_L" }));
        EXPECT_TRUE (test::dispatchUntil ([&] { return f.focusedTitle() == expected[i]; }))
            << "Shift+Tab reached " << f.focusedTitle() << ", not " << expected[i];
    }

    // Space on the follower's tab shows its page, whose controls Tab visits next.
    f.find ("Follower Tab")->grabKeyboardFocus();
    ASSERT_TRUE (test::dispatchUntil ([&] { return f.focusedTitle() == "Follower page"; }));
    ASSERT_TRUE (f.press ("space"));
    ASSERT_TRUE (test::dispatchUntil ([&] { return f.find ("Follow Source List")->isShowing(); })) << "the follower's page did not show";

    // The tabs' row first, then the page.
    const juce::StringArray followerControls { "Width page", "Follower source", "Follower attack", "Follower release",
                                               "Follower on the bit depth", "Follower on the hold length",
                                               "Follower on the filter cutoff", "Follower on Dry/Wet" };

    const auto visit = [&] (int count)
    {
        juce::StringArray onThePage;

        for (int i = 0; i < count; ++i)
        {
            const auto before = f.focused();

            if (! f.press ("Tab") || ! test::dispatchUntil ([&] { return f.focused() != before; }))
                break;

            onThePage.add (f.focusedTitle());
        }

        return onThePage.joinIntoString (" | ");
    };

    EXPECT_EQ (visit (followerControls.size()), followerControls.joinIntoString (" | "));

    // The same for the width page.
    f.find ("Width Tab")->grabKeyboardFocus();
    ASSERT_TRUE (test::dispatchUntil ([&] { return f.focusedTitle() == "Width page"; }));
    ASSERT_TRUE (f.press ("space"));
    ASSERT_TRUE (test::dispatchUntil ([&] { return f.find ("Spread")->isShowing(); })) << "the width page did not show";
    EXPECT_EQ (visit (3), "Stereo spread | LFO stereo phase | Bias");
}

TEST (EditorWindow, KeysMoveTheFocusedKnobListAndSwitchAndTheRingShowsWhere)
{
    if (! desktopAtomsExist)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";

    KeyboardFixture f;
    ASSERT_TRUE (f.ready) << "the window never got the X input focus";
    auto* editor = f.editor.get();
    const auto find = [&] (const juce::String& name) { return f.find (name); };

    const auto focusOn = [&] (const char* name)
    {
        find (name)->grabKeyboardFocus();
        return test::dispatchUntil ([&] { return f.focused() == find (name); });
    };

    // A knob: arrows by 1 % of the travel, pages by 10 %, Home and End to the ends.
    ASSERT_TRUE (focusOn ("Dry Wet"));
    struct KnobCase { const char* key; float expected; };

    for (const auto& c : { KnobCase { "Up", 0.51f }, KnobCase { "Right", 0.52f }, KnobCase { "Down", 0.51f },
                           KnobCase { "Prior", 0.61f }, KnobCase { "Next", 0.51f }, KnobCase { "End", 1.0f },
                           KnobCase { "Home", 0.0f } })
    {
        ASSERT_TRUE (f.press (c.key));
        EXPECT_TRUE (test::dispatchUntil ([&] { return std::abs (f.fixture.get ("drywet") - c.expected) < 1.0e-4f; }))
            << c.key << ": drywet " << f.fixture.get ("drywet") << ", expected " << c.expected;
    }

    // A coarse knob still moves by at least one of its steps.
    ASSERT_TRUE (focusOn ("Rate Slider"));
    ASSERT_TRUE (f.press ("Up"));
    EXPECT_TRUE (test::dispatchUntil ([&] { return f.fixture.get ("Rate") == 2.0f; })) << "Rate " << f.fixture.get ("Rate");

    // A list: arrows step, End and Home go to the last and first choice.
    ASSERT_TRUE (focusOn ("wf2 List"));
    for (const auto& c : { KnobCase { "Down", 1.0f }, KnobCase { "End", 4.0f }, KnobCase { "Up", 3.0f }, KnobCase { "Home", 0.0f } })
    {
        ASSERT_TRUE (f.press (c.key));
        EXPECT_TRUE (test::dispatchUntil ([&] { return f.fixture.get ("waveform2") == c.expected; }))
            << c.key << ": waveform2 " << f.fixture.get ("waveform2") << ", expected " << c.expected;
    }

    // A switch: Space toggles it, and each change is one undo step.
    ASSERT_TRUE (focusOn ("Dither Toggle"));
    ASSERT_TRUE (f.press ("space"));
    EXPECT_TRUE (test::dispatchUntil ([&] { return f.fixture.get ("dither") == 1.0f; }));
    ASSERT_TRUE (f.press ("space"));
    EXPECT_TRUE (test::dispatchUntil ([&] { return f.fixture.get ("dither") == 0.0f; }));
    ASSERT_TRUE (f.press ("z", { "Control_L" }));
    EXPECT_TRUE (test::dispatchUntil ([&] { return f.fixture.get ("dither") == 1.0f; })) << "Ctrl+Z did not undo the last Space";

    // The ring: orange pixels just outside the focused control, none there once it is gone.
    auto& dither = *find ("Dither Toggle");
    EXPECT_GT (f.orangeAround (dither), dither.getWidth() / 2);
    editor->grabKeyboardFocus();
    ASSERT_TRUE (test::dispatchUntil ([&] { return f.focused() == editor; }));
    EXPECT_EQ (f.orangeAround (dither), 0);
}

TEST (EditorWindow, EveryControlHasAnAccessibleTitleAndValue)
{
    if (! desktopAtomsExist)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";

    // In a window: the framework gives accessibility to what is on the screen.
    KeyboardFixture f;
    ASSERT_TRUE (f.ready) << "the window never got the X input focus";
    int controls = 0;

    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* c : parent.getChildren())
        {
            if (c->getWantsKeyboardFocus() && c->getExplicitFocusOrder() > 0)
            {
                ++controls;
                auto* handler = c->getAccessibilityHandler();
                ASSERT_NE (handler, nullptr) << c->getName();
                EXPECT_TRUE (handler->getTitle().isNotEmpty()) << c->getName();

                if (dynamic_cast<juce::Slider*> (c) != nullptr)
                {
                    ASSERT_NE (handler->getValueInterface(), nullptr) << c->getName();
                    EXPECT_TRUE (handler->getValueInterface()->getCurrentValueAsString().isNotEmpty()) << c->getName();
                }
            }

            visit (*c);
        }
    };

    visit (*f.editor);
    EXPECT_EQ (controls, 54); // the 51 controls (every page of the strip), and the preset selector's list and two buttons

    for (auto* c : f.editor->getChildren())
    {
        if (c->getName() == "Dry Wet")
        {
            EXPECT_EQ (c->getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "0.50");
        }
    }
}

TEST (EditorWindow, TheRingFollowsTheKeyboardNotTheMouse)
{
    if (! desktopAtomsExist)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";

    KeyboardFixture f;
    ASSERT_TRUE (f.ready) << "the window never got the X input focus";
    const auto orangeAround = [&] (juce::Component& control) { return f.orangeAround (control); };

    const auto click = [&] (juce::Component& control)
    {
        const auto centre = control.getScreenBounds().getCentre();
        return test::clickOnScreen (centre.x, centre.y, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); })
            && test::dispatchUntil ([&] { return f.focused() == &control; });
    };

    auto* dryWet = f.find ("Dry Wet");
    auto* bits = f.find ("Quality slider");
    ASSERT_NE (dryWet, nullptr);
    ASSERT_NE (bits, nullptr);

    // A click focuses the knob without a ring.
    ASSERT_TRUE (click (*dryWet)) << "the click did not focus the knob";
    EXPECT_EQ (orangeAround (*dryWet), 0) << "a ring after a mouse click";

    // Tab brings the ring, on the control it moves to.
    ASSERT_TRUE (f.press ("Tab"));
    ASSERT_TRUE (test::dispatchUntil ([&] { return f.focused() != dryWet && f.focused() != nullptr; }));
    auto* next = f.focused();
    EXPECT_GT (orangeAround (*next), next->getWidth() / 2) << "no ring after Tab";

    // A click elsewhere takes it away again; an arrow key on the clicked knob brings it back.
    ASSERT_TRUE (click (*bits)) << "the click did not focus the knob";
    EXPECT_EQ (orangeAround (*bits), 0) << "a ring after a mouse click";
    EXPECT_EQ (orangeAround (*next), 0) << "the ring stayed where the focus was";
    ASSERT_TRUE (f.press ("Up"));
    EXPECT_TRUE (test::dispatchUntil ([&] { return orangeAround (*bits) > bits->getWidth() / 2; })) << "no ring after an arrow key";

    // Shift+Tab shows it too, after another click.
    ASSERT_TRUE (click (*dryWet));
    ASSERT_TRUE (f.press ("Tab", { "Shift_L" }));
    ASSERT_TRUE (test::dispatchUntil ([&] { return f.focused() != dryWet && f.focused() != nullptr; }));
    EXPECT_GT (orangeAround (*f.focused()), f.focused()->getWidth() / 2) << "no ring after Shift+Tab";
}
