#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The editor's controls from the keyboard. Tab and Shift+Tab visit the controls in the
    order given (the editor's visual order, group by group); on a focused knob or slider the
    arrows move it by 1 % of its travel, Page Up and Page Down by 10 %, Home and End to its
    ends; on a focused list the arrows step through the choices (the framework's own) and
    Home, End, Page Up and Page Down go to the first, last, or three further; Space presses
    a focused button (toggles a switch). Every step goes through the control, so it reaches the parameter, the
    host and the undo history as a click does.

    The focused control gets a ring, drawn by paintFocusRing() over the editor's children,
    while the keyboard is what moves about: a navigation key (Tab, Shift+Tab, an arrow, a
    page key, Home, End, Space) shows it, a mouse click anywhere in the editor hides it, as
    desktop toolkits and the web's "focus-visible" do.
*/
class KeyboardNavigation : private juce::KeyListener,
                           private juce::FocusChangeListener,
                           private juce::MouseListener
{
public:
    /** Takes over the controls, in the order Tab visits them; the editor must outlive this. */
    KeyboardNavigation (juce::Component& editor, const std::vector<juce::Component*>& controlsInOrder);

    ~KeyboardNavigation() override;

    /** The control among those given that has the keyboard focus, or nullptr. */
    juce::Component* getFocusedControl() const;

    /** Draws the ring around the focused control, in the editor's coordinates, with its
        gap and line as wide as the editor's scale makes them. */
    void paintFocusRing (juce::Graphics& g, juce::Colour colour, float scale = 1.0f) const;

    /** Tab and Shift+Tab while the editor itself has the focus (as it has when its window
        opens) go to the first and the last control. Call from the editor's keyPressed(). */
    bool handleEditorKey (const juce::KeyPress& key);

    /** The share of a knob's travel that an arrow key moves it. */
    static constexpr double arrowStep = 0.01;

    /** The share of a knob's travel that Page Up and Page Down move it. */
    static constexpr double pageStep = 0.1;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void mouseDown (const juce::MouseEvent& event) override;

    void showRingFor (const juce::KeyPress& key);

    static bool moveSlider (juce::Slider& slider, const juce::KeyPress& key);
    static bool moveList (juce::ComboBox& list, const juce::KeyPress& key);

    juce::Component& editor;
    std::vector<juce::Component*> controls;
    bool ringVisible = true;

    JUCE_DECLARE_NON_COPYABLE (KeyboardNavigation)
};
