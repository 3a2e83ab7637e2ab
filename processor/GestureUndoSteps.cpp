#include "processor/GestureUndoSteps.h"

GestureUndoSteps::GestureUndoSteps (juce::AudioProcessorValueTreeState& stateToWatch) : state (stateToWatch)
{
    for (auto* parameter : state.processor.getParameters())
        parameter->addListener (this);
}

GestureUndoSteps::~GestureUndoSteps()
{
    for (auto* parameter : state.processor.getParameters())
        parameter->removeListener (this);
}

void GestureUndoSteps::parameterGestureChanged (int, bool gestureIsStarting)
{
    // Gestures come from the editor, on the message thread, where the tree and its undo
    // history live; a gesture reported on any other thread is left to the tree's timer.
    if (gestureIsStarting || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // Copying the state is the tree's public way of writing its pending values first.
    state.copyState();
}
