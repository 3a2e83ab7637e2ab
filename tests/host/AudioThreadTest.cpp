// What the built plugins do on the audio thread while a host automates them on every block
// with their editor open on screen: every heap allocation and every mutex acquisition made
// there is counted and traced to the functions that made it. None may come from our own
// code; what the framework still does is listed, with how often it happens per block.

#include "host/PluginLoaders.h"
#include "support/AudioThreadCounters.h"
#include "support/BoundedProcess.h"
#include "support/DesktopAtoms.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <map>
#include <thread>

namespace
{
    const bool displayWithDesktopAtoms = test::createDesktopAtoms();

    constexpr int maximumFrames = 32;

    struct Trace
    {
        CountedEvent event;
        int depth;
        void* frames[maximumFrames];
    };

    // Filled on the audio thread: room for every trace made in advance, so that recording
    // one neither allocates nor locks.
    std::vector<Trace> traces (200000);
    std::atomic<size_t> numTraces { 0 };

    void recordTrace (CountedEvent event)
    {
        const auto index = numTraces.fetch_add (1, std::memory_order_relaxed);

        if (index < traces.size())
        {
            traces[index].event = event;
            traces[index].depth = backtrace (traces[index].frames, maximumFrames);
        }
    }

    /** Function names for addresses in the plugin's binary: from its symbol table, which
        names hidden functions too (the dynamic one does not). */
    class Symbols
    {
    public:
        explicit Symbols (const juce::File& binary)
        {
            const auto listed = test::runBounded ({ "nm", "-C", "-n", "--defined-only", binary.getFullPathName() }, 120);

            for (const auto& line : juce::StringArray::fromLines (listed.output))
            {
                const auto kind = line.substring (17, 18).toLowerCase();

                if (line.length() > 19 && (kind == "t" || kind == "w"))
                    byAddress[(uintptr_t) line.substring (0, 16).getHexValue64()] = line.substring (19);
            }
        }

        juce::String nameOf (uintptr_t offset) const
        {
            auto found = byAddress.upper_bound (offset);
            return found == byAddress.begin() ? juce::String ("?") : std::prev (found)->second;
        }

        bool empty() const { return byAddress.empty(); }

    private:
        std::map<uintptr_t, juce::String> byAddress;
    };

    /** The qualified name of a demangled function ("juce::ListenerList::call"), without
        its return type, parameters and template arguments. */
    juce::String qualifiedName (juce::String name)
    {
        name = name.replace ("(anonymous namespace)", "{anonymous}").upToFirstOccurrenceOf ("(", false, false);
        juce::String bare;
        int depth = 0;

        for (auto c : name)
        {
            if (c == '<')
                ++depth;
            else if (c == '>')
                --depth;
            else if (depth == 0)
                bare += juce::String::charToString (c);
        }

        return bare.trim().fromLastOccurrenceOf (" ", false, false);
    }

    /** Ours: any function of the plugin that is neither the framework's, the SDK's nor
        the standard library's. */
    bool isOurs (const juce::String& name)
    {
        const auto qualified = qualifiedName (name);

        for (const auto* foreign : { "juce::", "Steinberg::", "VST3::", "std::", "__gnu_cxx::", "_" })
            if (qualified.startsWith (foreign))
                return false;

        return qualified.isNotEmpty() && qualified != "?";
    }

    struct Report
    {
        int ours = 0, framework = 0;
        std::map<juce::String, int> ourPaths, frameworkPaths;
    };

    /** Sorts the traces by whether one of our functions is on the way to the event, and
        groups them by the path through the plugin (innermost function first). */
    Report analyse (const juce::File& binary)
    {
        const Symbols symbols (binary);
        EXPECT_FALSE (symbols.empty()) << "no symbols in " << binary.getFullPathName();
        Report report;

        for (size_t t = 0; t < std::min (numTraces.load(), traces.size()); ++t)
        {
            const auto& trace = traces[t];
            juce::StringArray path;
            bool ours = false;

            for (int f = 0; f < trace.depth; ++f)
            {
                Dl_info info {};

                if (dladdr (trace.frames[f], &info) == 0 || info.dli_fname == nullptr
                    || juce::File (info.dli_fname).getFileName() != binary.getFileName())
                    continue;

                // A return address points just after the call.
                const auto offset = (uintptr_t) trace.frames[f] - 1 - (uintptr_t) info.dli_fbase;
                const auto name = symbols.nameOf (offset);
                ours = ours || isOurs (name);

                if (path.size() < 6)
                    path.add (qualifiedName (name));
            }

            const auto key = juce::String (trace.event == CountedEvent::allocation ? "allocation: " : "lock: ")
                           + (path.isEmpty() ? juce::String ("(the host's own code, no plugin code on the way)")
                                             : path.joinIntoString (" < "));
            ++(ours ? report.ourPaths : report.frameworkPaths)[key];
            ++(ours ? report.ours : report.framework);
        }

        return report;
    }

    juce::File binaryOf (const juce::String& formatName)
    {
        return formatName == "VST3" ? juce::File (VOZ_VST3_BINARY) : juce::File (VOZ_LV2_BINARY);
    }
}

class AudioThread : public testing::TestWithParam<test::Format> {};

TEST_P (AudioThread, NothingOfOursAllocatesOrLocksWhileTheHostAutomatesWithTheEditorOpen)
{
    if (! displayWithDesktopAtoms)
        GTEST_SKIP() << "needs an X display for the editor (ctest runs this under Xvfb)";

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numBlocks = (int) (10 * sampleRate) / blockSize;

    juce::String error;
    auto plugin = GetParam().load (error, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr) << error;
    test::enableMainBuses (*plugin);
    plugin->prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (test::dispatchUntil ([&] { return editor->isShowing() && editor->getWidth() > 0; }));
    const auto centre = editor->getScreenBounds().getCentre();
    ASSERT_TRUE (test::dispatchUntil ([&] { return test::windowDepthAt (centre.x, centre.y) >= 2; }))
        << "the plugin's own editor window never appeared";

    // The counters must see the plugin's calls: the program's own functions are the ones
    // every library loaded into it finds.
    ASSERT_EQ (dlsym (RTLD_DEFAULT, "malloc"), reinterpret_cast<void*> (&malloc));
    ASSERT_EQ (dlsym (RTLD_DEFAULT, "pthread_mutex_lock"), reinterpret_cast<void*> (&pthread_mutex_lock));

    // Warm the tracer up: its first call loads the unwinder.
    void* warm[4];
    backtrace (warm, 4);

    auto& parameters = plugin->getParameters();
    juce::Random random (25);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const auto automate = [&]
    {
        // A host's automation: a few lanes move on every block, each lane in turn.
        for (int lane = 0; lane < 3; ++lane)
            parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
    };

    // First blocks as every host plays them: the host side sizes its queues on first use.
    for (int block = 0; block < 20; ++block)
    {
        automate();
        plugin->processBlock (buffer, midi);
    }

    AudioThreadCounter::reset();
    numTraces = 0;
    onCountedEvent = recordTrace;
    std::atomic<bool> done { false };

    // Ten seconds of audio in real time, so that the editor's timers, repaints and the
    // messages of its controls run as they do in a host.
    std::thread audioThread ([&]
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int block = 0; block < numBlocks; ++block)
        {
            automate();

            {
                AudioThreadCounter counting;
                plugin->processBlock (buffer, midi);
            }

            const auto due = start + (block + 1) * 1000.0 * blockSize / sampleRate;
            while (juce::Time::getMillisecondCounterHiRes() < due)
                std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        done = true;
    });

    const auto finished = test::dispatchUntil ([&] { return done.load(); }, 120000);
    audioThread.join();
    onCountedEvent = nullptr;
    ASSERT_TRUE (finished) << "the audio thread did not finish";

    const auto report = analyse (binaryOf (GetParam().name));
    const auto perBlock = [&] (int count) { return juce::String ((double) count / numBlocks, 3); };

    std::cout << GetParam().name << ": " << numBlocks << " blocks of " << blockSize << " at " << sampleRate
              << " Hz, 3 parameters automated per block, editor shown\n"
              << "  allocations " << allocations.load() << ", lock acquisitions " << lockAcquisitions.load()
              << " (" << numTraces.load() << " traced)\n"
              << "  through our code: " << report.ours << "; through the framework alone: " << report.framework
              << " (" << perBlock (report.framework) << " per block)\n";

    for (const auto& [path, count] : report.frameworkPaths)
        std::cout << "  framework, " << perBlock (count) << " per block: " << path << "\n";

    for (const auto& [path, count] : report.ourPaths)
        ADD_FAILURE() << GetParam().name << ", ours, " << count << " times: " << path;

    EXPECT_EQ (report.ours, 0);
    EXPECT_LE (numTraces.load(), traces.size()) << "more events than the traces hold: the report is incomplete";

    editor = nullptr;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

INSTANTIATE_TEST_SUITE_P (Formats, AudioThread, testing::ValuesIn (test::formats()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
