#pragma once

#include <juce_core/juce_core.h>

/**
    The texts of every choice parameter, in one place. The parameter's texts are what hosts
    show and what states store by index; where the editor's list shows other words for the
    same choices, they stand beside them here, in the same order.
*/
namespace ChoiceTexts
{
    inline const juce::StringArray waveforms { "Sine", "Triangular", "Saw up", "Saw down", "S&H" };

    /** Note values in whole notes ("1" is a whole note); the editor writes the whole as "4/4". */
    inline const juce::StringArray noteValues { "1", "1/2", "1/4", "1/8", "1/16", "3/2", "3/4", "3/8", "3/16" };
    inline const juce::StringArray noteValuesInEditor { "4/4", "1/2", "1/4", "1/8", "1/16", "3/2", "3/4", "3/8", "3/16" };

    inline const juce::StringArray filterTypes { "lowpass", "highpass", "bandpass" };
    inline const juce::StringArray filterTypesInEditor { "Lowpass", "Highpass", "Bandpass" };

    inline const juce::StringArray filterPositions { "pre", "post" };

    inline const juce::StringArray rateUnits { "samples", "Hz" };
    inline const juce::StringArray followSources { "input", "sidechain" };
    inline const juce::StringArray followSourcesInEditor { "Input", "Sidechain" };
    inline const juce::StringArray curves { juce::String ("linear"), juce::String (juce::CharPointer_UTF8 ("\xc2\xb5-law")),
                                            juce::String ("A-law") };
}
