# The product: standalone application and VST3 plugin through the framework, the LV2 plugin
# on the LV2 C API (cmake/Lv2.cmake), all on the product library.

if(NOT VOZ_BUILD_PLUGIN)
    return()
endif()

# The product's icon in the Windows programs' resources and the VST3 bundle (the Linux
# packages install resources/icons beside the desktop file). The framework's step for the
# bundle calls Windows' attrib, which scripts/build-windows.sh stands in for
# (cmake/windows-tools).
set(voz_icons)
if(WIN32)
    set(voz_icons ICON_BIG ${PROJECT_SOURCE_DIR}/resources/icons/vozareZOZA-256.png
                  ICON_SMALL ${PROJECT_SOURCE_DIR}/resources/icons/vozareZOZA-48.png)
endif()

juce_add_plugin(vozareZOZA
    ${voz_icons}
    PRODUCT_NAME "vozareZOZA"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "vozareZOZA"
    COMPANY_WEBSITE "https://vozarezoza.org"
    PLUGIN_MANUFACTURER_CODE Vozz
    PLUGIN_CODE Vzbc
    FORMATS Standalone VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Distortion)

# The buses are the processor's own (stereo or mono in and out, and an optional sidechain
# input): hosts see them through isBusesLayoutSupported(). The application takes its device's
# channels from a list instead: four inputs when the device has them, so that inputs 3 and 4
# feed the sidechain, else two or one.
target_compile_definitions(vozareZOZA_Standalone
    PRIVATE
        JucePlugin_PreferredChannelConfigurations=\{4,2\},\{2,2\},\{1,1\})

target_link_libraries(vozareZOZA PUBLIC vozarezoza_core)

# The application has an entry point of its own, which answers --version and, on Linux,
# reports a missing display before the framework's start-up (which would crash without one).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" OR WIN32)
    target_compile_definitions(vozareZOZA PUBLIC JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1)
    target_sources(vozareZOZA_Standalone PRIVATE ${PROJECT_SOURCE_DIR}/processor/StandaloneMain.cpp)
    voz_set_warnings(vozareZOZA_Standalone)
endif()

# A plugin exports its entry points and nothing else, so that hosts loading several plugins
# never mix up symbols from the libraries compiled into them.
function(voz_plugin_link_options target)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)

    # In a sanitizer build the sanitizer's runtime lives in the host program that loads the
    # plugin, so the plugin may (and must) leave those symbols open.
    if(VOZ_SANITIZER)
        target_link_options(${target} PRIVATE -Wl,-z,undefs)
    endif()
endfunction()

voz_plugin_link_options(vozareZOZA_VST3)

# Mends to the framework's VST3 wrapper and standalone window (7.0.5) go into copies compiled
# into the VST3 target and the application only; nothing else of the framework changes. Each text replaced must be found, so a
# changed framework stops the configuration here instead of building unmended.
function(voz_mend variable original replacement)
    string(FIND "${${variable}}" "${original}" at)

    if(at EQUAL -1)
        message(FATAL_ERROR "The framework's source has changed: review the mends in cmake/Plugin.cmake and cmake/Standalone.cmake "
                            "(text not found: ${original})")
    endif()

    string(REPLACE "${original}" "${replacement}" mended "${${variable}}")
    set(${variable} "${mended}" PARENT_SCOPE)
endfunction()

set(VOZ_FRAMEWORK_PATCHES ${CMAKE_BINARY_DIR}/framework-patches)

# The wrapper includes the header with its bus mapping and component restarter by name, so a
# mended copy placed first on the VST3 target's include path takes its place:
# - the channel mapping of a bus is taken by reference: a copy allocated in every block;
# - the restarter can be asked to answer later, from the message loop, even when asked on
#   the message thread (where it otherwise calls the host at once).
file(READ ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h voz_vst3_common)
voz_mend(voz_vst3_common "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex];")
voz_mend(voz_vst3_common
    "private:\n    void handleAsyncUpdate() override\n    {\n        listener.restartComponentOnMessageThread"
    "    void restartLater (int32 newFlags)\n    {\n        if (newFlags == 0)\n            return;\n\n        flags.fetch_or (newFlags);\n        triggerAsyncUpdate();\n    }\n\nprivate:\n    void handleAsyncUpdate() override\n    {\n        listener.restartComponentOnMessageThread")
file(WRITE ${VOZ_FRAMEWORK_PATCHES}/juce_audio_processors/format_types/juce_VST3Common.h "${voz_vst3_common}")
target_include_directories(vozareZOZA_VST3 BEFORE PRIVATE ${VOZ_FRAMEWORK_PATCHES})

# The wrapper itself, mended in a copy compiled instead of the original:
# - a choice parameter carries the VST3 list flag besides its step count, so hosts show it
#   as a list of its names (Ardour otherwise shows the waveform, filter-type and note-value
#   choices as sliders and "pre / post" as a toggle);
# - the program-change parameter is not automatable: a program change loads a whole preset,
#   which belongs on the message thread, and a host's automation pass over it would switch
#   presets under the user (and validators that randomise automatable parameters do);
# - a program change brings every other parameter's value into the edit controller and asks
#   the host to read them all again, as a restored state does: a host that reads its values
#   right after choosing a program finds the program's, not the ones from before;
# - the plugin never calls the host back from inside the host's own call into it
#   (setParamNormalized, setState, setComponentState, setActive, setupProcessing): a host
#   may hold a lock there that its answer needs (Ardour 7 froze loading a program when the
#   request to read the values again came from inside its own setParamNormalized). Inside
#   such a call, a changed value goes into the edit controller only, gestures are not
#   reported, and the request to read values again (or anything else to restart) is posted
#   to the message loop, which sends it once the host's call has returned;
# - a value the host gives the edit controller while its transport plays waits for the next
#   block to reach the processor; when the host asks for the state before that block, the
#   value is given to the processor first, so that the state holds what the host shows.
set(voz_vst3_client ${JUCE_MODULES_DIR}/juce_audio_plugin_client)
file(READ ${voz_vst3_client}/VST3/juce_VST3_Wrapper.cpp voz_vst3_wrapper)
string(REPLACE "#include \"../utility/" "#include \"${voz_vst3_client}/utility/" voz_vst3_wrapper "${voz_vst3_wrapper}")
voz_mend(voz_vst3_wrapper
    "            if (isBypassParameter)\n                info.flags |= Vst::ParameterInfo::kIsBypass;"
    "            if (isBypassParameter)\n                info.flags |= Vst::ParameterInfo::kIsBypass;\n\n            if (dynamic_cast<AudioParameterChoice*> (&param) != nullptr)\n                info.flags |= Vst::ParameterInfo::kIsList;")
voz_mend(voz_vst3_wrapper
    "info.flags = Vst::ParameterInfo::kIsProgramChange | Vst::ParameterInfo::kCanAutomate;"
    "info.flags = Vst::ParameterInfo::kIsProgramChange;")
voz_mend(voz_vst3_wrapper
    "            if (details.programChanged)\n            {\n                const auto programParameterId = audioProcessor->getProgramParamID();"
    "            if (details.programChanged)\n            {\n                for (auto vstParamId : audioProcessor->getParamIDs())\n                    if (vstParamId != audioProcessor->getProgramParamID())\n                        if (auto* changedParam = audioProcessor->getParamForVSTParamID (vstParamId))\n                            EditController::setParamNormalized (vstParamId, (double) changedParam->getValue());\n\n                flags |= Vst::kParamValuesChanged;\n\n                const auto programParameterId = audioProcessor->getProgramParamID();")

# The depth of the host's calls into the plugin on this thread, and its guard.
voz_mend(voz_vst3_wrapper
    "static thread_local bool inParameterChangedCallback = false;"
    "static thread_local bool inParameterChangedCallback = false;\nstatic thread_local int hostCallDepth = 0;\n\nstruct ScopedHostCall\n{\n    ScopedHostCall() noexcept { ++hostCallDepth; }\n    ~ScopedHostCall() { --hostCallDepth; }\n    static bool isInside() noexcept { return hostCallDepth > 0; }\n};")
foreach(voz_host_call
        "    tresult PLUGIN_API setComponentState (IBStream* stream) override\n    {"
        "    tresult PLUGIN_API setActive (TBool state) override\n    {"
        "    tresult PLUGIN_API setState (IBStream* state) override\n    {"
        "    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& newSetup) override\n    {")
    voz_mend(voz_vst3_wrapper "${voz_host_call}" "${voz_host_call}\n        const ScopedHostCall hostCall;")
endforeach()
voz_mend(voz_vst3_wrapper
    "    tresult PLUGIN_API setComponentState (IBStream* stream) override\n"
    "    tresult PLUGIN_API setParamNormalized (Vst::ParamID tag, Vst::ParamValue value) override\n    {\n        const ScopedHostCall hostCall;\n        return EditController::setParamNormalized (tag, value);\n    }\n\n    tresult PLUGIN_API setComponentState (IBStream* stream) override\n")

# What the plugin would tell the host at once waits while inside its call.
voz_mend(voz_vst3_wrapper
    "        if (auto* handler = getComponentHandler())\n            handler->restartComponent (Vst::kParamValuesChanged);"
    "        componentRestarter.restartLater (Vst::kParamValuesChanged);")
voz_mend(voz_vst3_wrapper
    "        if (! inSetState && MessageManager::getInstance()->isThisTheMessageThread())\n            beginEdit (vstParamId);"
    "        if (! inSetState && ! ScopedHostCall::isInside() && hostUiThread.isCurrent())\n            beginEdit (vstParamId);")
voz_mend(voz_vst3_wrapper
    "        if (! inSetState && MessageManager::getInstance()->isThisTheMessageThread())\n            endEdit (vstParamId);"
    "        if (! inSetState && ! ScopedHostCall::isInside() && hostUiThread.isCurrent())\n            endEdit (vstParamId);")
voz_mend(voz_vst3_wrapper
    "        if (MessageManager::getInstance()->isThisTheMessageThread())\n        {\n            // NB: Cubase"
    "        if (ScopedHostCall::isInside())\n        {\n            EditController::setParamNormalized (vstParamId, newValue);\n            componentRestarter.restartLater (Vst::kParamValuesChanged);\n\n            // Until an editor is attached the request to read the values again may never\n            // reach the host (it comes only on its UI thread); the next block's output\n            // parameter changes tell it meanwhile.\n            if (! MessageManager::getInstance()->isThisTheMessageThread())\n                audioProcessor->setParameterValue (parameterIndex, (float) newValue);\n        }\n        else if (hostUiThread.isCurrent())\n        {\n            // NB: Cubase")
voz_mend(voz_vst3_wrapper
    "        componentRestarter.restart (flags);\n    }"
    "        if (ScopedHostCall::isInside())\n            componentRestarter.restartLater (flags);\n        else\n            componentRestarter.restart (flags);\n    }")

# Every call into the host is made on the host's UI thread, never on the framework's own
# message thread (on Linux a thread of the plugin's until an editor is attached to the host's
# run loop), a timer's or the audio thread: a host built on the framework hands a call that
# comes from elsewhere to its message queue and runs it later, possibly after the instance it
# was for has gone (pluginval crashed there). What waits for the host's UI thread gets its
# turn there from a timer on the host's run loop: the editor's frame's while an editor is
# attached, or one the host offers through its component handler (vst3/HostUiThread). A host
# that takes its component handler back, terminates the edit controller or never offers its
# thread hears nothing of what waited; a value the plugin changed on another thread reaches
# it with the next block, through the block's output parameter changes.
voz_mend(voz_vst3_wrapper
    "#include <juce_audio_processors/format_types/juce_VST3Common.h>"
    "#include <juce_audio_processors/format_types/juce_VST3Common.h>\n#include \"vst3/HostUiThread.h\"")
voz_mend(voz_vst3_wrapper [=[
    void restartComponentOnMessageThread (int32 flags) override
    {
        if ((flags & pluginShouldBeMarkedDirtyFlag) != 0)
            setDirty (true);

        flags &= ~pluginShouldBeMarkedDirtyFlag;

        if (auto* handler = componentHandler)
            handler->restartComponent (flags);
    }
]=] [=[
    void restartComponentOnMessageThread (int32 flags) override
    {
        callsWaiting.fetch_or (flags);
        callHostIfItListens();
    }

    /** Makes the calls that wait for the host where it expects them: on its UI thread,
        outside its own calls into the plugin, while it has a component handler here. */
    void callHostIfItListens()
    {
        if (! hostUiThread.isCurrent() || ScopedHostCall::isInside())
            return;

        auto flags = callsWaiting.exchange (0);
        auto* handler = componentHandler;

        if (flags == 0 || handler == nullptr)
            return;

        if ((flags & pluginShouldBeMarkedDirtyFlag) != 0)
            setDirty (true);

        flags &= ~pluginShouldBeMarkedDirtyFlag;

        if (flags != 0)
            handler->restartComponent (flags);
    }

    /** Lets go of whatever waited: the host no longer listens. */
    void forgetCallsWaiting()
    {
        callsWaiting = 0;
        hostUiThread.setHost (nullptr);
    }

    std::atomic<int32> callsWaiting { 0 };
    HostUiThread hostUiThread { [this] { callHostIfItListens(); } };
]=])
voz_mend(voz_vst3_wrapper
    "    tresult PLUGIN_API setComponentState (IBStream* stream) override\n    {"
    "    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* newHandler) override\n    {\n        const ScopedHostCall hostCall;\n\n        if (newHandler == nullptr)\n            forgetCallsWaiting();\n\n        const auto result = EditController::setComponentHandler (newHandler);\n\n        if (newHandler != nullptr)\n            hostUiThread.setHost (newHandler);\n\n        return result;\n    }\n\n    tresult PLUGIN_API setComponentState (IBStream* stream) override\n    {")
voz_mend(voz_vst3_wrapper
    "    tresult PLUGIN_API terminate() override\n    {\n        if (auto* pluginInstance = getPluginInstance())\n            pluginInstance->removeListener (this);"
    "    tresult PLUGIN_API terminate() override\n    {\n        forgetCallsWaiting();\n\n        if (auto* pluginInstance = getPluginInstance())\n            pluginInstance->removeListener (this);")
# An attached editor's frame offers the host's run loop until the editor is removed: what
# waited is sent from a timer there.
voz_mend(voz_vst3_wrapper
    "            eventHandler->registerHandlerForFrame (plugFrame);\n           #endif\n\n            systemWindow = parent;"
    "            eventHandler->registerHandlerForFrame (plugFrame);\n           #endif\n\n            owner->hostUiThread.editorAttached (plugFrame);\n\n            systemWindow = parent;")
voz_mend(voz_vst3_wrapper
    "           #if JUCE_LINUX || JUCE_BSD\n            eventHandler->unregisterHandlerForFrame (plugFrame);\n           #endif\n\n            return CPluginView::removed();"
    "            owner->hostUiThread.editorRemoved();\n\n           #if JUCE_LINUX || JUCE_BSD\n            eventHandler->unregisterHandlerForFrame (plugFrame);\n           #endif\n\n            return CPluginView::removed();")
# A host that sets a size the editor does not take (it keeps to its listed sizes) hears the
# size it settled on, once the host's call has returned: its window then has the editor's size.
voz_mend(voz_vst3_wrapper
    "                    component->setSize (rect.getWidth(), rect.getHeight());\n"
    "                    component->setSize (rect.getWidth(), rect.getHeight());\n\n                    if (const auto settled = component->getSizeToContainChild(); settled.getWidth() != rect.getWidth() || settled.getHeight() != rect.getHeight())\n                        MessageManager::callAsync ([wrapper = Component::SafePointer<ContentWrapperComponent> (component.get())]\n                        {\n                            if (wrapper != nullptr)\n                                wrapper->resizeHostWindow();\n                        });\n")
voz_mend(voz_vst3_wrapper
    "                            owner.plugFrame->resizeView (&owner, &newSize);"
    "                            if (owner.owner->hostUiThread.isCurrent())\n                                owner.plugFrame->resizeView (&owner, &newSize);")

# While the host's transport plays, the edit controller leaves a value the host gives it for
# the next block to bring to the processor (two streams of values would fight). When no
# block comes before the host asks for the state (processing stopped, or a host that saves
# right after setting), the state would hold the processor's older value while the host
# shows the new one, and restoring that state then disagrees with the host. Such values are
# kept, and given to the processor before the state is written, unless the edit controller
# has moved on from them since.
voz_mend(voz_vst3_wrapper
    "    tresult PLUGIN_API setParamNormalized (Vst::ParamID tag, Vst::ParamValue value) override\n    {\n        const ScopedHostCall hostCall;\n        return EditController::setParamNormalized (tag, value);\n    }"
    "    tresult PLUGIN_API setParamNormalized (Vst::ParamID tag, Vst::ParamValue value) override\n    {\n        const ScopedHostCall hostCall;\n\n        if (audioProcessor != nullptr && tag != audioProcessor->getProgramParamID())\n            dropProgramValues();\n\n        const auto result = EditController::setParamNormalized (tag, value);\n\n        if (vst3IsPlaying && audioProcessor != nullptr && audioProcessor->getParamForVSTParamID (tag) != nullptr)\n            holdBackFromProcessor (tag, EditController::getParamNormalized (tag));\n\n        return result;\n    }")
voz_mend(voz_vst3_wrapper
    "    bool inSetState = false;\n    std::atomic<bool> vst3IsPlaying"
    "    // Only the host's calls to the edit controller and to the component's state (never\n    // the audio thread) come here; a host may make them from more than one thread.\n    CriticalSection valuesHeldBackLock;\n    std::map<Vst::ParamID, Vst::ParamValue> valuesHeldBack;\n\n    void holdBackFromProcessor (Vst::ParamID tag, Vst::ParamValue value)\n    {\n        const ScopedLock lock (valuesHeldBackLock);\n        valuesHeldBack[tag] = value;\n    }\n\n    void giveHeldBackValuesToProcessor()\n    {\n        const ScopedLock lock (valuesHeldBackLock);\n\n        for (const auto& [tag, value] : valuesHeldBack)\n            if (EditController::getParamNormalized (tag) == value)\n                if (auto* param = audioProcessor->getParamForVSTParamID (tag))\n                    setValueAndNotifyIfChanged (*param, (float) value);\n\n        valuesHeldBack.clear();\n    }\n\n    bool inSetState = false;\n    std::atomic<bool> vst3IsPlaying")
voz_mend(voz_vst3_wrapper
    "        MemoryBlock mem;\n        getStateInformation (mem);"
    "        if (juceVST3EditController != nullptr)\n            juceVST3EditController->giveHeldBackValuesToProcessor();\n\n        MemoryBlock mem;\n        getStateInformation (mem);")

# A restored state replaces every value. Values the plugin had still to report to the host
# (with the next block's output parameter changes) describe what it replaced, and a host that
# takes them puts the old values back over the restored ones: Ardour reopening a session sets
# the program it recorded first, and that program's values then came back over the saved
# state, in the sound and in Ardour's controls. They are dropped once a state is read.
voz_mend(voz_vst3_wrapper [=[
            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return kResultTrue;

            if (readFromUnknownStream (state))
                return kResultTrue;
]=] [=[
            if ((! getHostType().isFruityLoops() && readFromMemoryStream (state)) || readFromUnknownStream (state))
            {
                comPluginInstance->forAllChangedParameters ([] (Vst::ParamID, float) {});
                return kResultTrue;
            }
]=])

# A program the host loads is no edit: the host learns its values as it learns a restored
# state's, by reading them again (kParamValuesChanged) once its call has returned. Ardour 7
# takes every value it reads that way and had not heard of for a change the user made (it
# shows the preset as modified, "* Telephone", and keeps that in the session), while values
# that come with a block's output parameter changes it takes quietly. So while blocks are
# coming, a program's values go out with the next block too, and the request to read them
# waits for that block (at most four blocks' time and 100 ms). That is for a program loaded
# on the framework's message thread (on Linux the host's own while an editor is attached);
# on another thread the values go out with the next block already (the branch above), and
# nothing waits. Without blocks nothing waits either: a host reading the values late may take
# them for newer than its own (pluginval did).
# Values the host sets before that block, or a state it restores, are newer: the program's
# values are then dropped, not sent, for a host that hands a block's values back to the edit
# controller later (the framework's own hosting does) would put them over the newer ones.
voz_mend(voz_vst3_wrapper
    "    void setParameterValue (Steinberg::int32 paramIndex, float value)\n    {"
    "    // The blocks processed, when the last one came, and how long one lasts (ms).\n    std::atomic<uint32> blocksProcessed { 0 }, lastBlockMs { 0 }, blockLengthMs { 0 };\n\n    bool blocksAreComing() const noexcept\n    {\n        return blocksProcessed.load() != 0 && Time::getMillisecondCounter() - lastBlockMs.load() <= 2 * blockLengthMs.load() + 20;\n    }\n\n    void setParameterValue (Steinberg::int32 paramIndex, float value)\n    {")
voz_mend(voz_vst3_wrapper
    "                                                                queue->addPoint (0, value, pointIndex);\n                                                            }\n                                                        });\n        }"
    "                                                                queue->addPoint (0, value, pointIndex);\n                                                            }\n                                                        });\n\n            comPluginInstance->blockLengthMs = (uint32) (1000.0 * data.numSamples / jmax (1.0, processSetup.sampleRate));\n            comPluginInstance->lastBlockMs = Time::getMillisecondCounter();\n            comPluginInstance->blocksProcessed.fetch_add (1);\n        }")
voz_mend(voz_vst3_wrapper
    "                        if (auto* changedParam = audioProcessor->getParamForVSTParamID (vstParamId))\n                            EditController::setParamNormalized (vstParamId, (double) changedParam->getValue());\n\n                flags |= Vst::kParamValuesChanged;"
    "                        if (auto* changedParam = audioProcessor->getParamForVSTParamID (vstParamId))\n                            EditController::setParamNormalized (vstParamId, (double) changedParam->getValue());\n\n                if (audioProcessor->blocksAreComing() && MessageManager::getInstance()->isThisTheMessageThread())\n                {\n                    for (auto vstParamId : audioProcessor->getParamIDs())\n                        if (vstParamId != audioProcessor->getProgramParamID())\n                            if (auto* changedParam = audioProcessor->getParamForVSTParamID (vstParamId))\n                                audioProcessor->setParameterValue (audioProcessor->findCacheIndexForParamID (vstParamId), changedParam->getValue());\n\n                    readAgainAfterBlock = audioProcessor->blocksProcessed.load() + 1;\n                    programLoadedMs = Time::getMillisecondCounter();\n                }\n\n                flags |= Vst::kParamValuesChanged;")
voz_mend(voz_vst3_wrapper
    "        if (! hostUiThread.isCurrent() || ScopedHostCall::isInside())\n            return;\n\n        auto flags = callsWaiting.exchange (0);"
    "        if (! hostUiThread.isCurrent() || ScopedHostCall::isInside())\n            return;\n\n        if ((callsWaiting.load() & Vst::kParamValuesChanged) != 0 && programValuesWaitForBlock())\n        {\n            if (audioProcessor->blocksAreComing() && Time::getMillisecondCounter() - programLoadedMs <= 4 * audioProcessor->blockLengthMs.load() + 100)\n                return;\n\n            dropProgramValues();\n        }\n\n        auto flags = callsWaiting.exchange (0);")
voz_mend(voz_vst3_wrapper
    "    std::atomic<int32> callsWaiting { 0 };"
    "    std::atomic<int32> callsWaiting { 0 };\n    std::atomic<uint32> readAgainAfterBlock { 0 };\n    uint32 programLoadedMs = 0;\n\n    bool programValuesWaitForBlock() const\n    {\n        return audioProcessor != nullptr && (int32) (audioProcessor->blocksProcessed.load() - readAgainAfterBlock.load()) < 0;\n    }\n\n    void dropProgramValues()\n    {\n        if (programValuesWaitForBlock())\n        {\n            audioProcessor->forAllChangedParameters ([] (Vst::ParamID, float) {});\n            readAgainAfterBlock = audioProcessor->blocksProcessed.load();\n        }\n    }")

file(WRITE ${VOZ_FRAMEWORK_PATCHES}/vst3-client/VST3/juce_VST3_Wrapper.cpp "${voz_vst3_wrapper}")
file(WRITE ${VOZ_FRAMEWORK_PATCHES}/vst3-client/juce_audio_plugin_client_VST3.cpp "#include \"VST3/juce_VST3_Wrapper.cpp\"\n")
set_source_files_properties(${voz_vst3_client}/juce_audio_plugin_client_VST3.cpp PROPERTIES HEADER_FILE_ONLY TRUE)
target_sources(vozareZOZA_VST3 PRIVATE ${VOZ_FRAMEWORK_PATCHES}/vst3-client/juce_audio_plugin_client_VST3.cpp
                                       ${PROJECT_SOURCE_DIR}/vst3/HostUiThread.cpp)

include(${PROJECT_SOURCE_DIR}/cmake/Standalone.cmake)
