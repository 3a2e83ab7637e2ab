#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Makes every gesture on a control one undo step, however quickly the next one follows.

    The parameter tree records changed values, the undoable actions, only when its timer
    flushes them (every 20 to 500 ms), while a control's attachment opens a new undo
    transaction as each gesture begins. Two gestures inside one timer period would so end up
    in one transaction, and one Undo would revert both. Writing the values into the tree
    as each gesture ends puts them into the transaction that gesture opened.
*/
class GestureUndoSteps : private juce::AudioProcessorParameter::Listener
{
public:
    /** Starts watching the gestures on every parameter of the tree's processor. */
    explicit GestureUndoSteps (juce::AudioProcessorValueTreeState& state);

    ~GestureUndoSteps() override;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::AudioProcessorValueTreeState& state;

    JUCE_DECLARE_NON_COPYABLE (GestureUndoSteps)
};
