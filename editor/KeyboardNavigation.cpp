#include "editor/KeyboardNavigation.h"

#include <algorithm>

KeyboardNavigation::KeyboardNavigation (juce::Component& editorToServe, const std::vector<juce::Component*>& controlsInOrder)
    : editor (editorToServe), controls (controlsInOrder)
{
    // The editor is the whole of what Tab goes round; within it, the explicit order (the
    // framework's traverser takes it before the positions). A control inside a child
    // component (the preset selector's) is ordered within that child, which is ordered
    // where its first control stands.
    editor.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    int order = 0;

    for (auto* control : controls)
    {
        // A knob's text box is part of it, not a stop of its own.
        if (dynamic_cast<juce::Slider*> (control) != nullptr)
            control->setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

        control->setWantsKeyboardFocus (true);
        control->setExplicitFocusOrder (++order);
        control->addKeyListener (this);

        if (auto* parent = control->getParentComponent(); parent != &editor && parent->getExplicitFocusOrder() == 0)
            parent->setExplicitFocusOrder (order);
    }

    juce::Desktop::getInstance().addFocusChangeListener (this);
    editor.addMouseListener (this, true);
}

KeyboardNavigation::~KeyboardNavigation()
{
    editor.removeMouseListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    for (auto* control : controls)
        control->removeKeyListener (this);
}

juce::Component* KeyboardNavigation::getFocusedControl() const
{
    const auto found = std::find_if (controls.begin(), controls.end(), [] (juce::Component* c) { return c->hasKeyboardFocus (false); });
    return found != controls.end() ? *found : nullptr;
}

void KeyboardNavigation::paintFocusRing (juce::Graphics& g, juce::Colour colour, float scale) const
{
    if (! ringVisible)
        return;

    if (auto* control = getFocusedControl())
    {
        // Through the control's own transform and its parents', so the ring fits it at any size.
        const auto area = editor.getLocalArea (control, control->getLocalBounds().toFloat()).expanded (2.0f * scale);
        g.setColour (colour);
        g.drawRoundedRectangle (area, 4.0f * scale, 2.0f * scale);
    }
}

bool KeyboardNavigation::handleEditorKey (const juce::KeyPress& key)
{
    if (! editor.hasKeyboardFocus (false) || controls.empty() || key.getKeyCode() != juce::KeyPress::tabKey)
        return false;

    showRingFor (key);

    const auto backwards = key.getModifiers().isShiftDown();

    if (backwards)
    {
        // The last control that can take the focus now (a disabled one cannot).
        for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        {
            if ((*it)->isShowing() && (*it)->isEnabled())
            {
                (*it)->grabKeyboardFocus();
                return true;
            }
        }

        return false;
    }

    for (auto* control : controls)
    {
        if (control->isShowing() && control->isEnabled())
        {
            control->grabKeyboardFocus();
            return true;
        }
    }

    return false;
}

bool KeyboardNavigation::keyPressed (const juce::KeyPress& key, juce::Component* originator)
{
    // Before anything else: Tab is the framework's to handle, after this has seen it.
    showRingFor (key);

    if (key.getModifiers().isAnyModifierKeyDown() || ! originator->isEnabled())
        return false;

    if (auto* slider = dynamic_cast<juce::Slider*> (originator))
        return moveSlider (*slider, key);

    if (auto* list = dynamic_cast<juce::ComboBox*> (originator))
        return moveList (*list, key);

    // Space presses a focused button (a switch, a tab), as everywhere on the desktop.
    if (auto* button = dynamic_cast<juce::Button*> (originator); button != nullptr && key == juce::KeyPress::spaceKey)
    {
        button->triggerClick();
        return true;
    }

    return false;
}

bool KeyboardNavigation::moveSlider (juce::Slider& slider, const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto current = slider.valueToProportionOfLength (slider.getValue());
    double target = current;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target = current + arrowStep;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target = current - arrowStep;
    else if (code == juce::KeyPress::pageUpKey)
        target = current + pageStep;
    else if (code == juce::KeyPress::pageDownKey)
        target = current - pageStep;
    else if (code == juce::KeyPress::homeKey)
        target = 0.0;
    else if (code == juce::KeyPress::endKey)
        target = 1.0;
    else
        return false;

    const auto before = slider.getValue();
    slider.setValue (slider.proportionOfLengthToValue (juce::jlimit (0.0, 1.0, target)), juce::sendNotificationSync);

    // On a coarse grid (whole samples, say) a small step may snap back where it started:
    // then one step of the grid, so that every press moves.
    if (slider.getValue() == before && target != current && slider.getInterval() > 0.0)
        slider.setValue (before + (target > current ? slider.getInterval() : -slider.getInterval()), juce::sendNotificationSync);

    return true;
}

bool KeyboardNavigation::moveList (juce::ComboBox& list, const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto count = list.getNumItems();
    const auto enabled = [&list] (int index) { return list.isItemEnabled (list.getItemId (index)); };
    auto chosen = list.getSelectedItemIndex();

    const auto stepTo = [&] (int from, int direction, int steps)
    {
        auto found = -1;

        for (int i = from + direction; i >= 0 && i < count && steps > 0; i += direction)
        {
            if (enabled (i))
            {
                found = i;
                --steps;
            }
        }

        return found;
    };

    if (code == juce::KeyPress::homeKey)
        chosen = stepTo (-1, 1, 1);
    else if (code == juce::KeyPress::endKey)
        chosen = stepTo (count, -1, 1);
    else if (code == juce::KeyPress::pageUpKey)
        chosen = stepTo (chosen, -1, 3);
    else if (code == juce::KeyPress::pageDownKey)
        chosen = stepTo (chosen, 1, 3);
    else
        return false;

    if (chosen >= 0)
        list.setSelectedItemIndex (chosen, juce::sendNotificationSync);

    return true;
}

void KeyboardNavigation::globalFocusChanged (juce::Component*)
{
    editor.repaint();
}

void KeyboardNavigation::mouseDown (const juce::MouseEvent&)
{
    if (ringVisible)
    {
        ringVisible = false;
        editor.repaint();
    }
}

void KeyboardNavigation::showRingFor (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto navigates = code == juce::KeyPress::tabKey || code == juce::KeyPress::spaceKey
                        || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey
                        || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey
                        || code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey
                        || code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey;

    if (navigates && ! ringVisible)
    {
        ringVisible = true;
        editor.repaint();
    }
}
