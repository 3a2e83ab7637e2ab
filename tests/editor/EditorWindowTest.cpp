// The editor in a window on a display, as the standalone application and hosts show it
// (needs an X display: ctest runs it under Xvfb).

#include "editor/AnalyserComponent.h"
#include "editor/PluginEditor.h"

#include "support/DesktopAtoms.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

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
