// The application: the framework's standalone window (a copy with the source bar and the
// input replacement, see cmake/Standalone.cmake) around the editor, with the source player
// and the export made before it. Started by processor/StandaloneMain.cpp.
//
//   vozareZOZA [--play] [FILE]    (FILE becomes the source; --play starts it at once)

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "app/FileExport.h"
#include "app/SourceBar.h"
#include "app/SourcePlayer.h"
#include "app/StandaloneHooks.h"

#include "juce_StandaloneFilterWindow.h"

namespace
{
    // Neither pointer owns anything: the objects belong to Application's unique_ptrs. initialise()
    // sets both before it makes the window, and shutdown() clears both once the window is gone.
    SourcePlayer* appPlayer = nullptr;
    FileExport* appExport = nullptr;
}

InputReplacement* StandaloneHooks::inputReplacement()
{
    return appPlayer;
}

std::unique_ptr<juce::Component> StandaloneHooks::createSourceBar (juce::AudioProcessor& processor, juce::PropertySet* settings)
{
    // The bar takes both objects by reference, so with either one missing the caller gets an empty
    // pointer and no bar.
    if (appPlayer == nullptr || appExport == nullptr)
        return {};

    return std::make_unique<SourceBar> (*appPlayer, *appExport, settings, processor, inputPlays());
}

juce::Value& StandaloneHooks::inputPlays()
{
    // Made on the first call and shared by every later one. It starts true, in step with a new
    // SourcePlayer, whose kind is deviceInput.
    static juce::Value plays { juce::var (true) };
    return plays;
}

namespace
{
    class Application : public juce::JUCEApplication
    {
    public:
        Application()
        {
            // As the framework's own standalone application keeps them.
            juce::PropertiesFile::Options options;
            // These options decide where the settings file lies, so changing one leaves settings
            // saved earlier unread.
            options.applicationName = getApplicationName();
            options.filenameSuffix = ".settings";
            options.osxLibrarySubFolder = "Application Support";
           #if JUCE_LINUX || JUCE_BSD
            options.folderName = "~/.config";
           #else
            options.folderName = "";
           #endif
            appProperties.setStorageParameters (options);
        }

        const juce::String getApplicationName() override           { return juce::CharPointer_UTF8 (JucePlugin_Name); }
        const juce::String getApplicationVersion() override        { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override                 { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            player = std::make_unique<SourcePlayer>();
            exporter = std::make_unique<FileExport>();
            appPlayer = player.get();
            appExport = exporter.get();

            auto* settings = appProperties.getUserSettings();
            // The saved source comes first, so that a file on the command line replaces it. The
            // result of openFile then replaces this message too, even when it is empty.
            auto problem = SourceBar::restoreSource (*player, settings);
            auto playAtOnce = false;

            for (const auto& argument : getCommandLineParameterArray())
            {
                // Any other argument starting with a dash is ignored. A relative path is resolved
                // against the working directory, while an absolute one such as /tmp/a.wav is taken
                // as it is.
                if (argument == "--play")
                    playAtOnce = true;
                else if (! argument.startsWith ("-"))
                    problem = SourceBar::openFile (*player, settings,
                                                   juce::File::getCurrentWorkingDirectory().getChildFile (argument));
            }

            juce::StandalonePluginHolder::PluginInOuts channels[] = { JucePlugin_PreferredChannelConfigurations };
            // The false keeps the settings in appProperties' ownership.
            mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
                getApplicationName(),
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                settings, false, juce::String(), nullptr,
                juce::Array<juce::StandalonePluginHolder::PluginInOuts> (channels, juce::numElementsInArray (channels)));
            mainWindow->setVisible (true);

            // The message box returns at once, so playback asked for with --play doesn't wait for
            // it to be closed.
            if (problem.isNotEmpty())
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Cannot open the source", problem);

            if (playAtOnce)
                player->play();
        }

        void shutdown() override
        {
            // The window stops the device before the source it plays goes.
            mainWindow = nullptr;
            // Cleared before the objects are deleted, so the hooks return null rather than a
            // dangling pointer. Saving comes last, to include settings changed while the rest was
            // closing.
            appPlayer = nullptr;
            appExport = nullptr;
            exporter = nullptr;
            player = nullptr;
            appProperties.saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            if (mainWindow != nullptr)
                mainWindow->pluginHolder->savePluginState();

            // True when a modal component was open. Its dismissal finishes later on the message
            // loop, so quitting is tried again: with an alert showing, the first call cancels it
            // and the next, 100 ms later, finds none and quits.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, []
                {
                    // Looked up afresh because the application may be gone when the timer fires.
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            }
            else
            {
                quit();
            }
        }

    private:
        // Members are destroyed in reverse order, so the properties outlive the window that holds
        // a pointer to their settings.
        juce::ApplicationProperties appProperties;
        std::unique_ptr<SourcePlayer> player;
        std::unique_ptr<FileExport> exporter;
        std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    };
}

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    // The caller takes ownership of the new object.
    return new Application();
}
