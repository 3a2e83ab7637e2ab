// The standalone application's entry point: the framework's own, after answering what needs
// no window (--version). On Linux without an X display the framework's window code would
// crash, so the application says so and stops instead.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <shellapi.h>
#endif

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
    constexpr const char* versionText = JucePlugin_Name " " JucePlugin_VersionString "\n";
}

#if JUCE_WINDOWS

// The application is a window program, to which Windows gives no console of its own: the
// version goes where its output was sent, or else to the console of the program that
// started it.
static void printVersion()
{
    auto output = GetStdHandle (STD_OUTPUT_HANDLE);

    if ((output == nullptr || output == INVALID_HANDLE_VALUE) && AttachConsole (ATTACH_PARENT_PROCESS))
        output = CreateFileW (L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);

    if (output != nullptr && output != INVALID_HANDLE_VALUE)
    {
        DWORD written = 0;
        WriteFile (output, versionText, (DWORD) std::strlen (versionText), &written, nullptr);
    }
}

int WINAPI WinMain (HINSTANCE, HINSTANCE, LPSTR, int)
{
    int argc = 0;

    if (auto** argv = CommandLineToArgvW (GetCommandLineW(), &argc))
    {
        bool askedForVersion = false;

        for (int i = 1; i < argc; ++i)
            askedForVersion = askedForVersion || std::wcscmp (argv[i], L"--version") == 0;

        LocalFree (argv);

        if (askedForVersion)
        {
            printVersion();
            return 0;
        }
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main();
}

#else

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--version") == 0)
        {
            std::cout << versionText;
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

#endif
