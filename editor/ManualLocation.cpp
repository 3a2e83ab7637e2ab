#include "editor/ManualLocation.h"

juce::File ManualLocation::find()
{
    // The running module: the app's executable, or the plugin's shared library.
    for (const auto& candidate : candidatesFor (juce::File::getSpecialLocation (juce::File::currentExecutableFile)))
        if (candidate.existsAsFile())
            return candidate;

    return {};
}

juce::Array<juce::File> ManualLocation::candidatesFor (const juce::File& binary)
{
    juce::Array<juce::File> candidates;

    // Up from the binary: /usr/bin/x and /usr/lib/lv2/x.lv2/x.so lie under the prefix whose
    // share/doc holds the manual; on Windows the app lies in the folder that holds manual/.
    for (auto folder = binary.getParentDirectory(), last = juce::File(); folder != last && ! folder.isRoot();
         last = folder, folder = folder.getParentDirectory())
    {
        candidates.add (folder.getChildFile ("share/doc/vozarezoza/manual/index.html"));
        candidates.add (folder.getChildFile ("manual/index.html"));
    }

    // A plugin bundle in a host's folder (a VST3 in Common Files on Windows, in ~/.vst3) lies
    // apart from the programs: the usual places of an installation.
    candidates.add (juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory).getChildFile ("vozareZOZA/manual/index.html"));
   #if ! JUCE_WINDOWS
    candidates.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/doc/vozarezoza/manual/index.html"));
    candidates.add (juce::File ("/usr/local/share/doc/vozarezoza/manual/index.html"));
    candidates.add (juce::File ("/usr/share/doc/vozarezoza/manual/index.html"));
   #endif
    return candidates;
}
