// Writes the LV2 bundle's manifest.ttl and description into the bundle folder given on the
// command line, from the processor's own parameter layout. Run by the build.

#include "lv2/Lv2Turtle.h"

#include <iostream>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vozarezoza-lv2-turtle <bundle folder> <plugin binary file name>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! bundle.createDirectory()
        || ! bundle.getChildFile ("manifest.ttl").replaceWithText (Lv2Turtle::manifest (argv[2]))
        || ! bundle.getChildFile (Lv2Turtle::descriptionFileName).replaceWithText (Lv2Turtle::description (*processor))
        || ! bundle.getChildFile (Lv2Turtle::presetsFileName).replaceWithText (Lv2Turtle::presets (*processor)))
    {
        std::cerr << "vozarezoza-lv2-turtle: cannot write the description files into " << bundle.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
