#pragma once

#include "app/InputReplacement.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    What the framework's standalone window (the copy this project builds, see
    cmake/Standalone.cmake) asks of the application: the source that replaces the device's
    input, and the source bar above the editor.
*/
namespace StandaloneHooks
{
    /** The application's input replacement, made before the window; nullptr without one. */
    InputReplacement* inputReplacement();

    /** The source bar for the window's content, at the editor's standard size. */
    std::unique_ptr<juce::Component> createSourceBar (juce::AudioProcessor& processor, juce::PropertySet* settings);

    /** True while the device's input is what plays (the notice of its muting matters only
        then). */
    juce::Value& inputPlays();
}
