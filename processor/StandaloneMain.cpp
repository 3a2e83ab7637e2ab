// The standalone application's entry point on Linux: the framework's own, after answering
// what needs no window. Without an X display the framework's window code would crash, so
// the application says so and stops instead.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

juce::JUCEApplicationBase* juce_CreateApplication();

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--version") == 0)
        {
            std::cout << JucePlugin_Name " " JucePlugin_VersionString "\n";
            return 0;
        }
    }

    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
    {
        std::cerr << JucePlugin_Name ": no X display to open a window on (DISPLAY is not set)\n";
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
