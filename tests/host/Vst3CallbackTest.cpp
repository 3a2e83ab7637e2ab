// A VST3 host of its own, on the SDK's interfaces alone, that records every call the plugin
// makes back into it (restartComponent, performEdit, beginEdit, endEdit, setDirty, ...) with
// how deep this thread was in the host's own calls into the plugin at that moment, on which
// thread it came and whether the host still listened. A host may hold a lock across its call
// into the plugin that its answer needs (Ardour does while it chooses a program), so a call
// back from inside is a frozen host: the plugin must answer afterwards. A host expects its
// calls on its UI thread (this test's own): a host built on the framework hands a call from
// another thread to its message queue and may run it after the instance has gone. And a host
// that has let go (no component handler, terminated) hears nothing more.
// Checked for program changes, state restores and activation, with no editor (the plugin
// runs its messages on a thread of its own, so it must wait until the host offers its
// thread), with a run loop offered through the component handler (as Ardour does), and with
// the editor shown (the plugin's answers come through the host's run loop).

#include "support/DesktopAtoms.h"

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace Steinberg;

// Before the plugin opens its display connection, which looks the atoms up once.
static const bool displayWithDesktopAtoms = test::createDesktopAtoms();

namespace
{
    thread_local int hostCallDepth = 0;

    /** Marks this thread as inside one of the host's calls into the plugin. */
    struct InsideHostCall
    {
        InsideHostCall() noexcept { ++hostCallDepth; }
        ~InsideHostCall() { --hostCallDepth; }
    };

    struct Callback
    {
        std::string name;
        int depth;
        int32 flags;
        bool onHostThread;
        bool afterLetGo;
    };

    /** Static objects here: their counts are never what ends them. */
    template <typename Interface>
    struct Unowned : public Interface
    {
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };

    class RecordingHandler : public Unowned<Vst::IComponentHandler>, public Vst::IComponentHandler2
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
        {
            if (offeredRunLoop != nullptr && FUnknownPrivate::iidEqual (requested, Linux::IRunLoop::iid))
                return *object = offeredRunLoop, kResultOk;

            if (FUnknownPrivate::iidEqual (requested, Vst::IComponentHandler2::iid))
                return *object = static_cast<Vst::IComponentHandler2*> (this), kResultOk;

            if (FUnknownPrivate::iidEqual (requested, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (requested, FUnknown::iid))
                return *object = static_cast<Vst::IComponentHandler*> (this), kResultOk;

            return *object = nullptr, kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        tresult PLUGIN_API beginEdit (Vst::ParamID) override { return record ("beginEdit"); }
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return record ("performEdit"); }
        tresult PLUGIN_API endEdit (Vst::ParamID) override { return record ("endEdit"); }
        tresult PLUGIN_API restartComponent (int32 flags) override { return record ("restartComponent", flags); }
        tresult PLUGIN_API setDirty (TBool) override { return record ("setDirty"); }
        tresult PLUGIN_API requestOpenEditor (FIDString) override { return record ("requestOpenEditor"); }
        tresult PLUGIN_API startGroupEdit() override { return record ("startGroupEdit"); }
        tresult PLUGIN_API finishGroupEdit() override { return record ("finishGroupEdit"); }

        /** The editor asked its frame for a size (recorded here with the other calls). */
        void resizeViewTo (int width, int height)
        {
            record ("resizeView " + std::to_string (width) + " x " + std::to_string (height));
        }

        std::vector<Callback> calls()
        {
            const std::lock_guard<std::mutex> lock { mutex };
            return recorded;
        }

        void clear()
        {
            const std::lock_guard<std::mutex> lock { mutex };
            recorded.clear();
        }

        /** The host's run loop, offered to the plugin through this handler (as Ardour does
            once it has shown a plugin's editor), or none. */
        Linux::IRunLoop* offeredRunLoop = nullptr;

        /** Set when the host takes its component handler back: nothing may come after. */
        std::atomic<bool> letGo { false };

    private:
        tresult record (std::string name, int32 flags = 0)
        {
            const std::lock_guard<std::mutex> lock { mutex };
            recorded.push_back ({ std::move (name), hostCallDepth, flags, std::this_thread::get_id() == hostThread, letGo.load() });
            return kResultOk;
        }

        const std::thread::id hostThread = std::this_thread::get_id();

        std::mutex mutex;
        std::vector<Callback> recorded;
    };

    class HostApplication : public Unowned<Vst::IHostApplication>
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
        {
            if (FUnknownPrivate::iidEqual (requested, Vst::IHostApplication::iid) || FUnknownPrivate::iidEqual (requested, FUnknown::iid))
                return *object = this, kResultOk;

            return *object = nullptr, kNoInterface;
        }

        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            const char16_t text[] = u"callback test host";
            std::copy (std::begin (text), std::end (text), name);
            return kResultOk;
        }

        // The plugin's component and controller are connected directly: no messages needed.
        tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
        {
            *object = nullptr;
            return kResultFalse;
        }
    };

    /** The host's run loop, as a Linux VST3 host offers it to an editor: file descriptors
        and timers of the plugin's, serviced when the host's thread is idle (pump()). */
    class RunLoopFrame : public Unowned<IPlugFrame>, public Linux::IRunLoop
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
        {
            if (FUnknownPrivate::iidEqual (requested, Linux::IRunLoop::iid))
                return *object = static_cast<Linux::IRunLoop*> (this), kResultOk;

            if (FUnknownPrivate::iidEqual (requested, IPlugFrame::iid) || FUnknownPrivate::iidEqual (requested, FUnknown::iid))
                return *object = static_cast<IPlugFrame*> (this), kResultOk;

            return *object = nullptr, kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        /** A host that takes the size its editor asks for, and records it. */
        tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
        {
            if (sizesTold != nullptr)
                sizesTold->resizeViewTo (size->getWidth(), size->getHeight());

            InsideHostCall inside;
            return view->onSize (size);
        }

        RecordingHandler* sizesTold = nullptr;

        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
        {
            handler->addRef();
            handlers.push_back ({ handler, fd });
            return kResultOk;
        }

        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
        {
            return forget (handlers, handler, [] (const auto& entry) { return entry.first; });
        }

        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
        {
            handler->addRef();
            timers.push_back ({ handler, milliseconds, Clock::now() + std::chrono::milliseconds (milliseconds) });
            return kResultOk;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
        {
            return forget (timers, handler, [] (const auto& entry) { return entry.handler; });
        }

        size_t numberOfTimers() const { return timers.size(); }

        /** Services what is ready, waiting up to 5 ms for it: one turn of the host's loop. */
        void pump()
        {
            std::vector<pollfd> fds;

            for (const auto& [handler, fd] : handlers)
                fds.push_back ({ fd, POLLIN, 0 });

            ::poll (fds.data(), (nfds_t) fds.size(), 5);

            for (const auto& ready : fds)
                if ((ready.revents & POLLIN) != 0)
                    for (const auto& [handler, fd] : std::vector (handlers))
                        if (fd == ready.fd)
                            handler->onFDIsSet (fd);

            const auto now = Clock::now();

            for (auto& timer : std::vector (timers))
            {
                if (timer.due <= now)
                {
                    timer.handler->onTimer();

                    for (auto& kept : timers)
                        if (kept.handler == timer.handler)
                            kept.due = now + std::chrono::milliseconds (kept.interval);
                }
            }
        }

    private:
        using Clock = std::chrono::steady_clock;

        /** Drops every entry of the handler, releasing what registering it held. */
        template <typename Entries, typename Handler, typename HandlerOf>
        static tresult forget (Entries& entries, Handler* handler, HandlerOf handlerOf)
        {
            for (auto it = entries.begin(); it != entries.end();)
            {
                if (handlerOf (*it) == handler)
                {
                    handler->release();
                    it = entries.erase (it);
                }
                else
                {
                    ++it;
                }
            }

            return kResultOk;
        }

        struct Timer
        {
            Linux::ITimerHandler* handler;
            Linux::TimerInterval interval;
            Clock::time_point due;
        };

        std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
        std::vector<Timer> timers;
    };

    /** The built VST3's component and edit controller, connected as a host connects them. */
    enum class RunLoop { onlyForTheEditor, throughTheComponentHandler };

    class Plugin
    {
    public:
        explicit Plugin (RunLoop runLoop = RunLoop::onlyForTheEditor)
        {
            if (runLoop == RunLoop::throughTheComponentHandler)
                handler.offeredRunLoop = &frame;

            library = dlopen (VOZ_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);

            if (library == nullptr)
            {
                error = dlerror();
                return;
            }

            using ModuleEntry = bool (*) (void*);
            using GetFactory = IPluginFactory* (*)();
            auto entry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry"));
            auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));

            if (entry == nullptr || getFactory == nullptr || ! entry (library))
            {
                error = "no VST3 entry points";
                return;
            }

            factory = getFactory();

            for (int32 i = 0; i < factory->countClasses(); ++i)
            {
                PClassInfo info;
                factory->getClassInfo (i, &info);

                if (std::string (info.category) == kVstAudioEffectClass)
                    factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
            }

            if (component == nullptr)
            {
                error = "no audio effect class";
                return;
            }

            InsideHostCall inside;
            component->initialize (&host);
            TUID controllerId;
            component->getControllerClassId (controllerId);
            factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
            controller->initialize (&host);
            component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
            component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
            controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
            controller->setComponentHandler (&handler);

            // As a host starts: the controller learns the component's state.
            auto* state = new MemoryStream();
            component->getState (state);
            state->seek (0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState (state);
            state->release();
        }

        ~Plugin()
        {
            if (component == nullptr)
                return;

            closeEditor();
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
            letGo();
            {
                InsideHostCall inside;
                controller->terminate();
                component->terminate();
            }

            for (FUnknown* object : std::initializer_list<FUnknown*> { componentPoint, controllerPoint, processor, controller, component, factory })
                if (object != nullptr)
                    object->release();

            using ModuleExit = bool (*)();

            if (auto exit = reinterpret_cast<ModuleExit> (dlsym (library, "ModuleExit")))
                exit();
        }

        Vst::ParamID parameterTitled (const std::u16string& title)
        {
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                controller->getParameterInfo (i, info);

                if (std::u16string (reinterpret_cast<const char16_t*> (info.title)) == title)
                    return info.id;
            }

            ADD_FAILURE() << "no parameter titled as asked";
            return 0;
        }

        /** The program-change parameter's normalised value for the program of that name. */
        Vst::ParamValue programValue (const std::u16string& name)
        {
            const auto id = parameterTitled (u"Program");
            Vst::ParameterInfo info {};

            for (int32 i = 0; i < controller->getParameterCount(); ++i)
                if (controller->getParameterInfo (i, info) == kResultOk && info.id == id)
                    break;

            for (int32 k = 0; k <= info.stepCount; ++k)
            {
                const auto value = (Vst::ParamValue) k / (Vst::ParamValue) info.stepCount;
                Vst::String128 text {};
                controller->getParamStringByValue (id, value, text);

                if (std::u16string (reinterpret_cast<const char16_t*> (text)) == name)
                    return value;
            }

            ADD_FAILURE() << "no such program";
            return 0.0;
        }

        /** Shows the editor in a window of the display: from then on the plugin runs its
            messages through the host's run loop, on this thread. */
        bool openEditor()
        {
            display = XOpenDisplay (nullptr);

            if (display == nullptr)
                return false;

            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 700, 0, 0, 0);
            XMapWindow (display, window);
            XFlush (display);

            InsideHostCall inside;
            view = controller->createView (Vst::ViewType::kEditor);

            if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
                return false;

            view->setFrame (&frame);
            return view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) == kResultOk;
        }

        /** The host takes its component handler back. */
        void letGo()
        {
            handler.letGo = true;
            InsideHostCall inside;
            controller->setComponentHandler (nullptr);
        }

        void closeEditor()
        {
            if (view != nullptr)
            {
                InsideHostCall inside;
                view->removed();
                view->setFrame (nullptr);
                view->release();
                view = nullptr;
            }

            if (display != nullptr)
            {
                XDestroyWindow (display, window);
                XCloseDisplay (display);
                display = nullptr;
            }
        }

        /** Lets the plugin answer: the host's loop turns (with an editor) or time passes
            (without one, its own thread answers), until the condition holds or 20 s pass. */
        bool waitFor (const std::function<bool()>& condition)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);

            while (! condition())
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;

                if (view != nullptr || handler.offeredRunLoop != nullptr)
                    frame.pump();
                else
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            return true;
        }

        size_t timersOnTheHostsLoop() const { return frame.numberOfTimers(); }

        IPlugView* editorView() const { return view; }

        /** The editor's frame records every size the editor asks for with the handler's calls. */
        void tellSizesToTheHandler() { frame.sizesTold = &handler; }

        /** Turns the host's loop so many times (each waits up to 5 ms for something to do). */
        void turnHostLoop (int turns)
        {
            for (int turn = 0; turn < turns; ++turn)
                frame.pump();
        }

        std::string error;
        RecordingHandler handler;
        IPluginFactory* factory = nullptr;
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IAudioProcessor* processor = nullptr;

    private:
        void* library = nullptr;
        HostApplication host;
        RunLoopFrame frame;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        IPlugView* view = nullptr;
        Display* display = nullptr;
        Window window = 0;
    };

    /** Every call back into the host made where the host does not expect it: inside a call
        of its own, on another thread than its UI thread, or after it let go. */
    std::string callsOutOfPlace (RecordingHandler& handler)
    {
        std::string outOfPlace;

        for (const auto& call : handler.calls())
        {
            if (call.depth > 0)
                outOfPlace += call.name + " (inside the host's call) ";

            if (! call.onHostThread)
                outOfPlace += call.name + " (on another thread than the host's) ";

            if (call.afterLetGo)
                outOfPlace += call.name + " (after the host let go) ";
        }

        return outOfPlace;
    }

    bool hasRestart (RecordingHandler& handler, int32 flag)
    {
        for (const auto& call : handler.calls())
            if (call.name == "restartComponent" && (call.flags & flag) != 0)
                return true;

        return false;
    }

    /** A saved state given back as hosts do it: the component's, then the controller's. */
    void restoreState (Plugin& plugin, IBStream* state)
    {
        InsideHostCall inside;
        state->seek (0, IBStream::kIBSeekSet, nullptr);
        plugin.component->setState (state);
        state->seek (0, IBStream::kIBSeekSet, nullptr);
        plugin.controller->setComponentState (state);
    }

    /** One parameter's points in a block, as a host hands them over or gets them back. */
    class ParameterQueue : public Unowned<Vst::IParamValueQueue>
    {
    public:
        explicit ParameterQueue (Vst::ParamID idToUse) : id (idToUse) {}

        tresult PLUGIN_API queryInterface (const TUID, void** object) override { return *object = nullptr, kNoInterface; }
        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }

        tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
        {
            if (index < 0 || index >= getPointCount())
                return kResultFalse;

            offset = points[(size_t) index].first;
            value = points[(size_t) index].second;
            return kResultOk;
        }

        tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
        {
            index = getPointCount();
            points.emplace_back (offset, value);
            return kResultOk;
        }

    private:
        Vst::ParamID id;
        std::vector<std::pair<int32, Vst::ParamValue>> points;
    };

    class ParameterChanges : public Unowned<Vst::IParameterChanges>
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID, void** object) override { return *object = nullptr, kNoInterface; }
        int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            return index >= 0 && index < getParameterCount() ? &queues[(size_t) index] : nullptr;
        }

        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
        {
            for (size_t i = 0; i < queues.size(); ++i)
                if (queues[i].getParameterId() == id)
                    return index = (int32) i, &queues[i];

            index = getParameterCount();
            return &queues.emplace_back (id);
        }

        /** Each parameter's last value. */
        std::map<Vst::ParamID, Vst::ParamValue> lastValues()
        {
            std::map<Vst::ParamID, Vst::ParamValue> values;

            for (auto& queue : queues)
            {
                int32 offset = 0;
                Vst::ParamValue value = 0.0;

                if (queue.getPoint (queue.getPointCount() - 1, offset, value) == kResultOk)
                    values[queue.getParameterId()] = value;
            }

            return values;
        }

    private:
        std::deque<ParameterQueue> queues;
    };

    /** One block without audio, the host's transport playing, as hosts flush their values:
        what the host queued for it goes in; what the plugin reports back comes out. */
    std::map<Vst::ParamID, Vst::ParamValue> processBlock (Plugin& plugin, const std::map<Vst::ParamID, Vst::ParamValue>& queued)
    {
        ParameterChanges in, out;

        for (const auto& [id, value] : queued)
        {
            int32 index = 0;
            in.addParameterData (id, index)->addPoint (0, value, index);
        }

        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying;
        context.sampleRate = 48000.0;
        Vst::ProcessData data {};
        data.processContext = &context;
        data.inputParameterChanges = &in;
        data.outputParameterChanges = &out;
        EXPECT_EQ (plugin.processor->process (data), kResultOk);
        return out.lastValues();
    }

    void setUpProcessing (Plugin& plugin)
    {
        InsideHostCall inside;
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
        ASSERT_EQ (plugin.processor->setupProcessing (setup), kResultOk);
        ASSERT_EQ (plugin.component->setActive (true), kResultOk);
    }

    /** Whether the host is asked to read its values again: at once where the plugin has
        the host's thread (a run loop offered, an editor shown); otherwise only once the host
        offers it, which here is by showing the editor. Either way, on the host's thread. */
    bool hostIsAskedToReadItsValues (Plugin& plugin, bool hostOffersItsThread)
    {
        if (! hostOffersItsThread && ! plugin.openEditor())
            return false;

        return plugin.waitFor ([&] { return hasRestart (plugin.handler, Vst::kParamValuesChanged); });
    }

    void checkHostCalls (Plugin& plugin, bool hostOffersItsThread)
    {
        const auto bits = plugin.parameterTitled (u"Bit quality");
        const auto dryWet = plugin.parameterTitled (u"Dry/Wet");
        const auto program = plugin.parameterTitled (u"Program");

        setUpProcessing (plugin);
        EXPECT_EQ (callsOutOfPlace (plugin.handler), "") << "while the host set the plugin up and activated it";

        // A program chosen through the program parameter, as Ardour's preset menu does.
        plugin.handler.clear();
        {
            InsideHostCall inside;
            plugin.controller->setParamNormalized (program, plugin.programValue (u"Telephone"));
        }
        // The values are in the edit controller as the call returns, for a host that reads
        // them next; the host is asked to read them again afterwards.
        EXPECT_EQ (plugin.controller->getParamNormalized (dryWet), 1.0) << "Telephone plays fully wet";
        EXPECT_NE (plugin.controller->getParamNormalized (bits), 1.0) << "Telephone has fewer than 24 bits";

        // A state restored.
        auto* state = new MemoryStream();
        {
            InsideHostCall inside;
            plugin.component->getState (state);
            plugin.controller->setParamNormalized (program, plugin.programValue (u"Default"));
        }
        EXPECT_EQ (plugin.controller->getParamNormalized (dryWet), 0.5) << "Default is half wet";
        restoreState (plugin, state);
        state->release();
        EXPECT_EQ (plugin.controller->getParamNormalized (dryWet), 1.0) << "the restored state is Telephone's";

        // Deactivated and activated again, as a host does around a change of its set-up.
        {
            InsideHostCall inside;
            plugin.component->setActive (false);
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 256, 96000.0 };
            plugin.processor->setupProcessing (setup);
            plugin.component->setActive (true);
            plugin.component->setActive (false);
        }

        EXPECT_TRUE (hostIsAskedToReadItsValues (plugin, hostOffersItsThread))
            << "the host is never asked to read the program's and the restored values";
        EXPECT_EQ (callsOutOfPlace (plugin.handler), "") << "while the host chose programs, restored a state and changed the set-up";
    }
}

TEST (Vst3Callbacks, WithoutAnEditorTheHostHearsNothingUntilItOffersItsThread)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.error.empty()) << plugin.error;
    checkHostCalls (plugin, false);
}

TEST (Vst3Callbacks, ARunLoopOfferedThroughTheComponentHandlerCarriesTheCalls)
{
    Plugin plugin { RunLoop::throughTheComponentHandler };
    ASSERT_TRUE (plugin.error.empty()) << plugin.error;
    checkHostCalls (plugin, true);
}

TEST (Vst3Callbacks, WithTheEditorShownTheCallsComeThroughTheHostsRunLoop)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.error.empty()) << plugin.error;
    ASSERT_TRUE (plugin.openEditor()) << "the editor did not open in an X11 window";
    checkHostCalls (plugin, true);
}

TEST (Vst3Callbacks, AProgramTheHostLoadsWhileBlocksComeIsNoEditAndItsValuesComeBeforeTheHostReadsThemAgain)
{
    // Ardour takes values it reads again (kParamValuesChanged) and had not heard of for the
    // user's changes, and marks the preset it just loaded as modified; values that come with
    // a block's output parameter changes it takes quietly. While the host's audio thread
    // runs, a program's values come with a block before the host is asked to read them,
    // also with the editor shown (the framework's message loop then runs on the host's thread).
    Plugin plugin;
    ASSERT_TRUE (plugin.error.empty()) << plugin.error;
    ASSERT_TRUE (plugin.openEditor()) << "the editor did not open in an X11 window";
    const auto program = plugin.parameterTitled (u"Program");
    const auto dryWet = plugin.parameterTitled (u"Dry/Wet");
    setUpProcessing (plugin);
    {
        InsideHostCall inside;
        ASSERT_EQ (plugin.processor->setProcessing (true), kResultOk);
    }

    std::atomic<bool> stop { false }, carried { false };
    std::atomic<int> blocks { 0 };
    std::atomic<size_t> readAgainBeforeTheValues { 0 };
    std::thread audio ([&]
    {
        while (! stop)
        {
            const auto out = processBlock (plugin, {});
            ++blocks;

            if (const auto found = out.find (dryWet); found != out.end() && found->second == 1.0 && ! carried)
            {
                readAgainBeforeTheValues = (size_t) hasRestart (plugin.handler, Vst::kParamValuesChanged);
                carried = true;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    ASSERT_TRUE (plugin.waitFor ([&] { return blocks > 3; }));
    plugin.handler.clear();
    {
        InsideHostCall inside;
        plugin.controller->setParamNormalized (program, plugin.programValue (u"Telephone"));
    }
    const auto readAgain = plugin.waitFor ([&] { return hasRestart (plugin.handler, Vst::kParamValuesChanged); });
    stop = true;
    audio.join();

    EXPECT_TRUE (readAgain) << "the host is never asked to read the program's values";
    EXPECT_TRUE (carried) << "no block carried the program's values";
    EXPECT_EQ (readAgainBeforeTheValues.load(), 0u) << "the host was asked to read the values before a block carried them";

    for (const auto& call : plugin.handler.calls())
        EXPECT_TRUE (call.name != "performEdit" && call.name != "beginEdit" && call.name != "endEdit") << call.name << ": a program loaded is no edit";

    EXPECT_EQ (callsOutOfPlace (plugin.handler), "");
}

TEST (Vst3Callbacks, TheEditorSaysItKeepsItsSizeAndSettlesOnAListedOneWhateverTheHostOffers)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.error.empty()) << plugin.error;
    ASSERT_TRUE (plugin.openEditor()) << "the editor did not open in an X11 window";
    auto* view = plugin.editorView();
    const auto sizeOf = [] (const ViewRect& r) { return std::to_string (r.getWidth()) + " x " + std::to_string (r.getHeight()); };
    const auto shownSize = [&]
    {
        ViewRect size;
        InsideHostCall inside;
        return view->getSize (&size) == kResultTrue ? sizeOf (size) : std::string ("no size");
    };

    EXPECT_EQ (shownSize(), "750 x 770");

    // Not for the host to resize: a host that asks what size would do hears the editor's own.
    {
        InsideHostCall inside;
        EXPECT_EQ (view->canResize(), kResultFalse);
        ViewRect offered { 0, 0, 998, 1024 };
        EXPECT_EQ (view->checkSizeConstraint (&offered), kResultTrue);
        EXPECT_EQ (sizeOf (offered), "750 x 770");
    }

    // A host that sets a size anyway: the largest listed size inside it, or the smallest.
    const struct { ViewRect offered; const char* settled; } offers[] {
        { { 0, 0, 1125, 1300 }, "1125 x 1155" }, { { 0, 0, 998, 1024 }, "938 x 963" },
        { { 0, 0, 300, 200 }, "563 x 578" }, { { 0, 0, 750, 770 }, "750 x 770" },
    };

    plugin.tellSizesToTheHandler();

    for (auto offer : offers)
    {
        plugin.handler.clear();
        {
            InsideHostCall inside;
            EXPECT_EQ (view->onSize (&offer.offered), kResultTrue);
        }
        plugin.turnHostLoop (4);
        EXPECT_EQ (shownSize(), offer.settled);

        // The host's window takes the size the editor settled on: the host is told it, unless
        // it offered that very size.
        std::string windowSize = sizeOf (offer.offered);

        for (const auto& call : plugin.handler.calls())
            if (call.name.rfind ("resizeView ", 0) == 0)
                windowSize = call.name.substr (11);

        EXPECT_EQ (windowSize, offer.settled) << "the host's window after it offered " << sizeOf (offer.offered);
    }

    EXPECT_EQ (callsOutOfPlace (plugin.handler), "");
}

TEST (Vst3Callbacks, AHostThatLetGoRightAfterAProgramChangeHearsNothingMore)
{
    // The program change leaves the host's request to read the values waiting for the host's
    // loop; the host lets go before its loop turns again (closing a session). Nothing may
    // reach it afterwards, and the plugin leaves the host's loop.
    for (const auto runLoop : { RunLoop::onlyForTheEditor, RunLoop::throughTheComponentHandler })
    {
        Plugin plugin { runLoop };
        ASSERT_TRUE (plugin.error.empty()) << plugin.error;
        const auto program = plugin.parameterTitled (u"Program");
        setUpProcessing (plugin);

        {
            InsideHostCall inside;
            plugin.controller->setParamNormalized (program, plugin.programValue (u"Telephone"));
        }
        plugin.letGo();
        {
            InsideHostCall inside;
            plugin.controller->terminate();
        }

        EXPECT_EQ (plugin.timersOnTheHostsLoop(), 0u) << "the plugin stays on the loop of a host that let go";

        // There is nothing to wait for: whatever the plugin still had in hand would come
        // within these turns of the host's loop (or from the plugin's own thread meanwhile).
        plugin.turnHostLoop (40);
        EXPECT_EQ (callsOutOfPlace (plugin.handler), "") << "after the host let go right after a program change";
    }
}

TEST (Vst3Callbacks, AValueSetWhileTheTransportPlayedIsInTheStateSavedBeforeTheNextBlock)
{
    // While the host's transport plays, a value the host gives the edit controller reaches
    // the processor with the next block. A host that saves before that block (processing
    // stopped, or the save came first) must still find the value in the state it gets.
    Plugin plugin;
    ASSERT_TRUE (plugin.error.empty()) << plugin.error;
    const auto dryWet = plugin.parameterTitled (u"Dry/Wet");
    setUpProcessing (plugin);

    auto* state = new MemoryStream();
    {
        InsideHostCall inside;
        ASSERT_EQ (plugin.processor->setProcessing (true), kResultOk);

        // A parameter flush without audio, with the transport playing, as hosts send.
        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying;
        context.sampleRate = 48000.0;
        Vst::ProcessData data {};
        data.processContext = &context;
        ASSERT_EQ (plugin.processor->process (data), kResultOk);

        plugin.controller->setParamNormalized (dryWet, 0.25);
        plugin.component->getState (state);
    }

    // The state, restored into a second instance as a host reopening the session does.
    Plugin reopened;
    ASSERT_TRUE (reopened.error.empty()) << reopened.error;
    restoreState (reopened, state);
    state->release();
    EXPECT_EQ (reopened.controller->getParamNormalized (dryWet), 0.25);
}

TEST (Vst3Callbacks, AProgramChosenRightBeforeASaveIsInTheSavedState)
{
    // A host may hand the plugin a program change and save straight away, before any message
    // of the plugin's runs (a user who picks a preset and saves the session; a host that sends
    // its pending values at the start of a save). The program is loaded inside the host's call,
    // so the state holds it; only the host's request to read the values again waits.
    Plugin plugin;
    ASSERT_TRUE (plugin.error.empty()) << plugin.error;
    const auto bits = plugin.parameterTitled (u"Bit quality");
    const auto program = plugin.parameterTitled (u"Program");
    setUpProcessing (plugin);

    auto* state = new MemoryStream();
    {
        InsideHostCall inside;
        plugin.controller->setParamNormalized (program, plugin.programValue (u"Telephone"));
        plugin.component->getState (state);
    }
    const auto telephoneBits = plugin.controller->getParamNormalized (bits);
    EXPECT_NE (telephoneBits, 1.0) << "Telephone has fewer than 24 bits";

    Plugin reopened;
    ASSERT_TRUE (reopened.error.empty()) << reopened.error;
    restoreState (reopened, state);
    state->release();
    EXPECT_EQ (reopened.controller->getParamNormalized (bits), telephoneBits);
    EXPECT_EQ (callsOutOfPlace (plugin.handler), "") << "while the host chose a program and saved";
}

TEST (Vst3Callbacks, ASessionReopenedInArdoursOrderPlaysAndShowsWhatWasSaved)
{
    // A user picks the program Telephone from the host's preset menu, moves a knob and saves.
    // Ardour 7.3 reopens a session so: the last program through the edit controller, then
    // every saved value (edit controller, and queued for the next block), then the state;
    // then the first block carries what it queued, and whatever that block reports back is
    // taken as the plugin's own values and given back to it. What plays and shows after all
    // that is what was saved.
    Plugin saved;
    ASSERT_TRUE (saved.error.empty()) << saved.error;
    const auto program = saved.parameterTitled (u"Program");
    const auto rate = saved.parameterTitled (u"Rate");
    const auto telephone = saved.programValue (u"Telephone");
    setUpProcessing (saved);
    {
        InsideHostCall inside;
        ASSERT_EQ (saved.processor->setProcessing (true), kResultOk);
        saved.controller->setParamNormalized (program, telephone);
    }
    processBlock (saved, { { program, telephone } });
    // Rate to 18, as the user did.
    Vst::ParamValue moved = 0.0;
    Vst::String128 eighteen {};
    std::copy_n (u"18", 3, eighteen);
    ASSERT_EQ (saved.controller->getParamValueByString (rate, eighteen, moved), kResultOk);
    {
        InsideHostCall inside;
        saved.controller->setParamNormalized (rate, moved);
    }
    processBlock (saved, { { rate, moved } });

    auto* state = new MemoryStream();
    std::map<Vst::ParamID, Vst::ParamValue> ports;
    {
        InsideHostCall inside;
        saved.component->getState (state);

        for (int32 i = 0; i < saved.controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            saved.controller->getParameterInfo (i, info);

            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) == 0)
                ports[info.id] = saved.controller->getParamNormalized (info.id);
        }
    }
    ASSERT_EQ (ports[rate], moved);

    Plugin reopened;
    ASSERT_TRUE (reopened.error.empty()) << reopened.error;
    setUpProcessing (reopened);
    {
        InsideHostCall inside;
        ASSERT_EQ (reopened.processor->setProcessing (true), kResultOk);
        reopened.controller->setParamNormalized (program, telephone);

        for (const auto& [id, value] : ports)
            reopened.controller->setParamNormalized (id, value);
    }
    restoreState (reopened, state);
    state->release();

    auto queued = ports;
    queued[program] = telephone;
    const auto reported = processBlock (reopened, queued);

    // The processor keeps single-precision values, the host double ones.
    constexpr auto precision = 1.0e-6;

    for (const auto& [id, value] : reported)
        if (ports.count (id) != 0)
            EXPECT_NEAR (value, ports[id], precision) << "the first block after the restore reports parameter " << id << " otherwise than saved";

    // The host takes what was reported as the plugin's values and hands them back.
    {
        InsideHostCall inside;
        for (const auto& [id, value] : reported)
            reopened.controller->setParamNormalized (id, value);
    }
    processBlock (reopened, reported);

    EXPECT_NEAR (reopened.controller->getParamNormalized (rate), moved, precision) << "the reopened session shows another Rate than saved";

    auto* replayed = new MemoryStream();
    {
        InsideHostCall inside;
        reopened.component->getState (replayed);
    }
    Plugin check;
    ASSERT_TRUE (check.error.empty()) << check.error;
    restoreState (check, replayed);
    replayed->release();

    for (const auto& [id, value] : ports)
        EXPECT_NEAR (check.controller->getParamNormalized (id), value, precision) << "the reopened session plays parameter " << id << " otherwise than saved";
}
