# The application: the framework's standalone window around the editor, with a source bar
# above it (app/). The window is a copy of the framework's (7.0.5) with mends, compiled into
# the application alone; the application class is our own (app/StandaloneApp.cpp).
# - the holder hands the processor what the source player makes in place of the device's
#   input (a file or the demo loop playing), told of every device start;
# - the window's content shows the source bar above the editor, at one size whatever the
#   editor's scale (as a host's tool bar), and takes files dropped anywhere on it;
# - the notice that the input is muted shows only while the input is what plays.

file(READ ${JUCE_MODULES_DIR}/juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h voz_standalone)
# The framework's file has Windows line ends; the mends are written with Unix ones.
string(REPLACE "\r\n" "\n" voz_standalone "${voz_standalone}")
voz_mend(voz_standalone "#include \"../utility/juce_CreatePluginFilter.h\""
    "#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>\n #include \"app/StandaloneHooks.h\"")
voz_mend(voz_standalone "    std::atomic<bool> muteInput { true };"
    "    std::atomic<bool> muteInput { true };\n    InputReplacement* const inputReplacement = StandaloneHooks::inputReplacement();")
voz_mend(voz_standalone [=[
            inputChannelData = emptyBuffer.getArrayOfReadPointers();
        }
]=] [=[
            inputChannelData = emptyBuffer.getArrayOfReadPointers();
        }

        if (inputReplacement != nullptr)
            if (auto* replaced = inputReplacement->replace (inputChannelData, numInputChannels, numSamples))
                inputChannelData = replaced;
]=])
voz_mend(voz_standalone "        player.audioDeviceAboutToStart (device);"
    [=[        player.audioDeviceAboutToStart (device);

        if (inputReplacement != nullptr && processor != nullptr)
            inputReplacement->prepareToReplace (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples(),
                                                processor->getMainBusNumInputChannels(),
                                                processor->getTotalNumInputChannels() - processor->getMainBusNumInputChannels());]=])
voz_mend(voz_standalone "        player.audioDeviceStopped();"
    "        player.audioDeviceStopped();\n\n        if (inputReplacement != nullptr)\n            inputReplacement->replacementStopped();")

# The content: the bar, files dropped, and the bar's height wherever the notification's was.
voz_mend(voz_standalone "    class MainContentComponent  : public Component,"
    "    class MainContentComponent  : public Component,\n                                  public FileDragAndDropTarget,")
voz_mend(voz_standalone [=[
            addChildComponent (notification);
]=] [=[
            addChildComponent (notification);

            sourceBar = StandaloneHooks::createSourceBar (*owner.getAudioProcessor(), owner.pluginHolder->settings.get());

            if (sourceBar != nullptr)
            {
                sourceBarHeight = sourceBar->getHeight();
                addAndMakeVisible (*sourceBar);
            }
]=])
voz_mend(voz_standalone [=[
            if (shouldShowNotification)
                notification.setBounds (r.removeFromTop (NotificationArea::height));
]=] [=[
            if (shouldShowNotification)
                notification.setBounds (r.removeFromTop (NotificationArea::height));

            if (sourceBar != nullptr)
                sourceBar->setBounds (r.removeFromTop (sourceBarHeight));
]=])
voz_mend(voz_standalone [=[
            if (owner.pluginHolder->getProcessorHasPotentialFeedbackLoop())
            {
                inputMutedValue.addListener (this);
                shouldShowNotification = inputMutedValue.getValue();
            }
]=] [=[
            if (owner.pluginHolder->getProcessorHasPotentialFeedbackLoop())
            {
                inputMutedValue.addListener (this);
                inputPlaysValue.referTo (StandaloneHooks::inputPlays());
                inputPlaysValue.addListener (this);
                shouldShowNotification = (bool) inputMutedValue.getValue() && (bool) inputPlaysValue.getValue();
            }
]=])
voz_mend(voz_standalone [=[
            shouldShowNotification = newInputMutedValue;
]=] [=[
            shouldShowNotification = newInputMutedValue && (bool) inputPlaysValue.getValue();
]=])
voz_mend(voz_standalone "void valueChanged (Value& value) override     { inputMutedChanged (value.getValue()); }"
    "void valueChanged (Value&) override          { inputMutedChanged (inputMutedValue.getValue()); }")
voz_mend(voz_standalone "        Value inputMutedValue;" "        Value inputMutedValue, inputPlaysValue;")
voz_mend(voz_standalone "const int extraHeight = shouldShowNotification ? NotificationArea::height : 0;"
    "const int extraHeight = topHeight();")
voz_mend(voz_standalone "rect.getHeight() + (shouldShowNotification ? NotificationArea::height : 0));"
    "rect.getHeight() + topHeight());")
voz_mend(voz_standalone "BorderSize<int> { shouldShowNotification ? NotificationArea::height : 0, 0, 0, 0 }"
    "BorderSize<int> { topHeight(), 0, 0, 0 }")
voz_mend(voz_standalone [=[
        class NotificationArea : public Component
]=] [=[
    public:
        bool isInterestedInFileDrag (const StringArray& files) override
        {
            auto* target = dynamic_cast<FileDragAndDropTarget*> (sourceBar.get());
            return target != nullptr && target->isInterestedInFileDrag (files);
        }

        void filesDropped (const StringArray& files, int x, int y) override
        {
            if (auto* target = dynamic_cast<FileDragAndDropTarget*> (sourceBar.get()))
                target->filesDropped (files, x, y);
        }

    private:
        int topHeight() const
        {
            return (shouldShowNotification ? NotificationArea::height : 0) + sourceBarHeight;
        }

        std::unique_ptr<Component> sourceBar;
        int sourceBarHeight = 0;

        class NotificationArea : public Component
]=])

file(WRITE ${VOZ_FRAMEWORK_PATCHES}/standalone/juce_StandaloneFilterWindow.h "${voz_standalone}")
target_compile_definitions(vozareZOZA_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_include_directories(vozareZOZA_Standalone PRIVATE ${VOZ_FRAMEWORK_PATCHES}/standalone)
target_sources(vozareZOZA_Standalone PRIVATE ${PROJECT_SOURCE_DIR}/app/StandaloneApp.cpp)
