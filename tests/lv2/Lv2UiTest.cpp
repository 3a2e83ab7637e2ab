// The editor as an LV2 UI, embedded in a window as a host embeds it (needs an X display:
// ctest runs it under Xvfb). The host's controls and the editor must follow each other
// without echoing the host's own moves back.

#include "lv2/Lv2Plugin.h"
#include "lv2/Lv2PortLayout.h"
#include "lv2/Lv2Ui.h"
#include "editor/PluginEditor.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/urid/urid.h>

#include "support/DesktopAtoms.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <thread>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
extern "C" const LV2_Descriptor* lv2_descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index);

namespace
{
    const bool desktopAtomsExist = test::createDesktopAtoms();

    /** The host's UI thread: the one that creates the UI and calls its idle, where a host
        expects every call back (the plugin runs messages on a thread of its own meanwhile). */
    const std::thread::id hostThread = std::this_thread::get_id();

    /** What a UI wrote to the host's ports, in order. */
    struct HostControls
    {
        std::vector<std::pair<uint32_t, float>> writes;

        static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
        {
            EXPECT_EQ (std::this_thread::get_id(), hostThread) << "a port written from another thread than the host's";
            ASSERT_EQ (size, sizeof (float));
            ASSERT_EQ (format, 0u);
            static_cast<HostControls*> (controller)->writes.emplace_back (port, *static_cast<const float*> (buffer));
        }

        std::vector<float> valuesWrittenTo (uint32_t port) const
        {
            std::vector<float> values;
            for (const auto& [p, v] : writes)
                if (p == port)
                    values.push_back (v);
            return values;
        }
    };

    /** The host's window that the UI is embedded in. */
    struct HostWindow : juce::Component
    {
        HostWindow()
        {
            setSize (800, 700);
            addToDesktop (0);
            setVisible (true);
        }
    };

    struct Plugin
    {
        Plugin()
        {
            descriptor->connect_port (handle, Lv2PortLayout::enabled, &enabled);

            for (int i = 0; i < 25; ++i)
            {
                auto* parameter = plugin().getParameters()[(size_t) i];
                controls[(size_t) i] = parameter->convertFrom0to1 (parameter->getValue());
                descriptor->connect_port (handle, Lv2PortLayout::portForParameter (i), &controls[(size_t) i]);
            }

            descriptor->connect_port (handle, Lv2PortLayout::audioInLeft, silence.data());
            descriptor->connect_port (handle, Lv2PortLayout::audioInRight, silence.data());
            descriptor->connect_port (handle, Lv2PortLayout::audioOutLeft, out.data());
            descriptor->connect_port (handle, Lv2PortLayout::audioOutRight, out.data());
            descriptor->activate (handle);
        }

        ~Plugin()
        {
            descriptor->deactivate (handle);
            descriptor->cleanup (handle);
        }

        Lv2Plugin& plugin() { return *static_cast<Lv2Plugin*> (handle); }

        void run() { descriptor->run (handle, 64); }

        const LV2_Descriptor* descriptor = lv2_descriptor (0);
        LV2_Handle handle = descriptor->instantiate (descriptor, 48000.0, "/nowhere", noFeatures);
        float enabled = 1.0f;
        std::array<float, 25> controls {};
        std::array<float, 64> silence {}, out {};
        static constexpr const LV2_Feature* noFeatures[] { nullptr };
    };

    int indexOf (const std::vector<juce::RangedAudioParameter*>& parameters, const char* id)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getParameterID() == id)
                return (int) i;

        return -1;
    }

    void set (juce::RangedAudioParameter& parameter, float value)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    float valueOf (const juce::RangedAudioParameter& parameter) { return parameter.convertFrom0to1 (parameter.getValue()); }
}

TEST (Lv2Ui, WithInstanceAccessTheEditorAndTheHostFollowEachOther)
{
    ASSERT_TRUE (desktopAtomsExist) << "no X display";
    HostWindow window;
    Plugin plugin;
    HostControls host;
    Lv2Ui ui (HostControls::write, &host, &plugin.plugin(), window.getWindowHandle(), nullptr);
    ASSERT_TRUE (ui.isValid());
    ASSERT_NE (ui.getWidget(), nullptr);

    const auto& parameters = plugin.plugin().getParameters();
    const auto bits = indexOf (parameters, "bits"), quality = indexOf (parameters, "quality");
    const auto bitsPort = Lv2PortLayout::portForParameter (bits), qualityPort = Lv2PortLayout::portForParameter (quality);

    // Nothing moved: nothing is written.
    ui.idle();
    EXPECT_TRUE (host.writes.empty());

    // A knob moved in the editor reaches the host's port once.
    set (*parameters[(size_t) bits], 6.0f);
    ui.idle();
    ui.idle();
    EXPECT_EQ (host.valuesWrittenTo (bitsPort), std::vector<float> { 6.0f });

    // The host moves its control: the plugin takes it in its run, the editor shows it, and
    // it is not sent back, before or after the host's port event arrives.
    host.writes.clear();
    plugin.controls[(size_t) quality] = 12.0f;
    plugin.run();
    EXPECT_FLOAT_EQ (valueOf (*parameters[(size_t) quality]), 12.0f);
    ui.idle();
    const auto twelve = 12.0f;
    ui.portEvent (qualityPort, sizeof (float), 0, &twelve);
    ui.idle();
    EXPECT_TRUE (host.writes.empty());

    // A port event alone (a host that sends it before the run) sets the parameter, no echo.
    const auto four = 4.0f;
    ui.portEvent (bitsPort, sizeof (float), 0, &four);
    EXPECT_FLOAT_EQ (valueOf (*parameters[(size_t) bits]), 4.0f);
    ui.idle();
    EXPECT_TRUE (host.writes.empty());

    // A preset loaded in the editor changes many parameters: every change reaches the host.
    auto& processor = plugin.plugin().getProcessor();
    juce::MemoryBlock preset;
    {
        auto other = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
        auto& otherParameters = other->getParameters();
        set (*static_cast<juce::RangedAudioParameter*> (otherParameters[bits]), 9.0f);
        set (*static_cast<juce::RangedAudioParameter*> (otherParameters[quality]), 2.0f);
        other->getStateInformation (preset);
    }
    processor.setStateInformation (preset.getData(), (int) preset.getSize());
    ui.idle();
    EXPECT_EQ (host.valuesWrittenTo (bitsPort), std::vector<float> { 9.0f });
    EXPECT_EQ (host.valuesWrittenTo (qualityPort), std::vector<float> { 2.0f });

    // Garbage from a host is ignored.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    ui.portEvent (bitsPort, sizeof (float), 0, &nan);
    ui.portEvent (bitsPort, 2, 0, &four);
    ui.portEvent (999, sizeof (float), 0, &four);
    EXPECT_FLOAT_EQ (valueOf (*parameters[(size_t) bits]), 9.0f);
}

TEST (Lv2Ui, ValuesRestoredFromAStateReachTheHostsPortsWhenTheEditorOpens)
{
    // A session saved with only the plugin's state (no port values, as earlier builds'
    // sessions are): the host's ports keep their defaults while the restored values play.
    ASSERT_TRUE (desktopAtomsExist) << "no X display";
    HostWindow window;
    Plugin plugin;
    plugin.run();

    const auto& parameters = plugin.plugin().getParameters();
    const auto bits = indexOf (parameters, "bits"), mix = indexOf (parameters, "drywet");
    juce::MemoryBlock saved;
    {
        auto other = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
        set (*static_cast<juce::RangedAudioParameter*> (other->getParameters()[bits]), 4.0f);
        set (*static_cast<juce::RangedAudioParameter*> (other->getParameters()[mix]), 1.0f);
        other->getStateInformation (saved);
    }

    plugin.plugin().getProcessor().setStateInformation (saved.getData(), (int) saved.getSize());
    plugin.run();

    // The editor opens; the host sends it every port's value, stale ones included.
    HostControls host;
    Lv2Ui ui (HostControls::write, &host, &plugin.plugin(), window.getWindowHandle(), nullptr);
    ASSERT_TRUE (ui.isValid());

    for (int i = 0; i < 25; ++i)
        ui.portEvent (Lv2PortLayout::portForParameter (i), sizeof (float), 0, &plugin.controls[(size_t) i]);

    ui.idle();

    // What plays stays, and the host's controls are told.
    EXPECT_FLOAT_EQ (valueOf (*parameters[(size_t) bits]), 4.0f);
    EXPECT_FLOAT_EQ (valueOf (*parameters[(size_t) mix]), 1.0f);
    EXPECT_EQ (host.valuesWrittenTo (Lv2PortLayout::portForParameter (bits)), std::vector<float> { 4.0f });
    EXPECT_EQ (host.valuesWrittenTo (Lv2PortLayout::portForParameter (mix)), std::vector<float> { 1.0f });
    EXPECT_EQ (host.writes.size(), 2u);

    // The host takes the values onto its ports: the next run changes nothing.
    for (const auto& [port, value] : host.writes)
        plugin.controls[(size_t) Lv2PortLayout::parameterForPort (port, test::numParameters())] = value;

    plugin.run();
    EXPECT_FLOAT_EQ (valueOf (*parameters[(size_t) bits]), 4.0f);
}

TEST (Lv2Ui, WithoutInstanceAccessTheEditorKeepsItsOwnCopyInStep)
{
    HostWindow window;
    HostControls host;
    Lv2Ui ui (HostControls::write, &host, nullptr, window.getWindowHandle(), nullptr);
    ASSERT_TRUE (ui.isValid());

    // The host sends every port's value when the UI opens; the editor shows them.
    std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
    const auto freqPort = Lv2PortLayout::portForParameter (6);
    ASSERT_EQ (static_cast<juce::RangedAudioParameter*> (reference->getParameters()[6])->getParameterID(), "frequency");
    const auto hz = 250.0f;
    ui.portEvent (freqPort, sizeof (float), 0, &hz);
    ui.idle();
    EXPECT_TRUE (host.writes.empty());

    // A knob in the editor: its value goes to the host.
    auto* editor = ui.getChildComponent (0);
    ASSERT_NE (editor, nullptr);
    auto* processor = dynamic_cast<juce::AudioProcessorEditor*> (editor)->getAudioProcessor();
    auto* frequency = static_cast<juce::RangedAudioParameter*> (processor->getParameters()[6]);
    EXPECT_FLOAT_EQ (valueOf (*frequency), 250.0f);
    set (*frequency, 3000.0f);
    ui.idle();
    EXPECT_EQ (host.valuesWrittenTo (freqPort), std::vector<float> { 3000.0f });
}

TEST (Lv2Ui, TheEntryPointEmbedsTheEditorOnlyWithAParentWindow)
{
    HostWindow window;
    Plugin plugin;
    HostControls host;
    const auto* descriptor = lv2ui_descriptor (0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_EQ (lv2ui_descriptor (1), nullptr);

    const LV2_Feature parent { LV2_UI__parent, window.getWindowHandle() };
    const LV2_Feature instance { LV2_INSTANCE_ACCESS_URI, plugin.handle };
    const LV2_Feature* withParent[] { &parent, &instance, nullptr };
    const LV2_Feature* withoutParent[] { &instance, nullptr };

    LV2UI_Widget widget = nullptr;
    EXPECT_EQ (descriptor->instantiate (descriptor, VOZ_LV2_URI, "/nowhere", HostControls::write, &host, &widget, withoutParent), nullptr);
    EXPECT_EQ (descriptor->instantiate (descriptor, "urn:another:plugin", "/nowhere", HostControls::write, &host, &widget, withParent), nullptr);

    auto* handle = descriptor->instantiate (descriptor, VOZ_LV2_URI, "/nowhere", HostControls::write, &host, &widget, withParent);
    ASSERT_NE (handle, nullptr);
    EXPECT_NE (widget, nullptr);

    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (idle->idle (handle), 0);

    descriptor->cleanup (handle);
}

TEST (Lv2Ui, TheEditorAndTheHostResizeEachOther)
{
    ASSERT_TRUE (desktopAtomsExist) << "no X display";

    HostWindow window;
    Plugin plugin;
    HostControls host;

    // A session whose editor was left at 150 %.
    plugin.plugin().getProcessor().setEditorScale (1.5f);

    struct HostSizes
    {
        std::vector<juce::Point<int>> asked;

        static int resize (LV2UI_Feature_Handle handle, int width, int height)
        {
            EXPECT_EQ (std::this_thread::get_id(), hostThread) << "a size asked from another thread than the host's";
            static_cast<HostSizes*> (handle)->asked.emplace_back (width, height);
            return 0;
        }
    } sizes;

    const LV2UI_Resize hostResize { &sizes, HostSizes::resize };
    const LV2_Feature parent { LV2_UI__parent, window.getWindowHandle() };
    const LV2_Feature instance { LV2_INSTANCE_ACCESS_URI, plugin.handle };
    const LV2_Feature resize { LV2_UI__resize, const_cast<LV2UI_Resize*> (&hostResize) };
    const LV2_Feature* features[] { &parent, &instance, &resize, nullptr };

    const auto* descriptor = lv2ui_descriptor (0);
    LV2UI_Widget widget = nullptr;
    auto* handle = descriptor->instantiate (descriptor, VOZ_LV2_URI, "/nowhere", HostControls::write, &host, &widget, features);
    ASSERT_NE (handle, nullptr);

    auto& ui = *static_cast<Lv2Ui*> (handle);
    auto* editor = dynamic_cast<PluginEditor*> (ui.getChildComponent (0));
    ASSERT_NE (editor, nullptr);
    ASSERT_FALSE (sizes.asked.empty());
    EXPECT_EQ (sizes.asked.back(), juce::Point<int> (1125, 1155));

    // The editor resizes itself (its size list): the window follows and the host hears.
    editor->setScale (0.75f);
    EXPECT_EQ (sizes.asked.back(), juce::Point<int> (563, 578));
    EXPECT_EQ (ui.getBounds().getBottomRight(), juce::Point<int> (563, 578));

    // A host that sets another size although the UI says it is not for the user to resize:
    // the editor takes the largest listed size inside it (the smallest, when none fits), and
    // the host hears of it at its next idle call, never from inside its own call. A size
    // that is the editor's own is not told back.
    const auto* uiResize = static_cast<const LV2UI_Resize*> (descriptor->extension_data (LV2_UI__resize));
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (uiResize, nullptr);
    ASSERT_NE (idle, nullptr);

    const struct { int width, height; juce::Point<int> settled; } offers[] {
        { 1500, 1540, { 1500, 1540 } }, { 900, 1200, { 750, 770 } }, { 998, 1024, { 938, 963 } }, { 300, 200, { 563, 578 } },
    };

    for (const auto& offer : offers)
    {
        SCOPED_TRACE (juce::String (offer.width) + " x " + juce::String (offer.height));
        const auto told = sizes.asked.size();
        EXPECT_EQ (uiResize->ui_resize (handle, offer.width, offer.height), 0);
        EXPECT_EQ (editor->getBounds().getBottomRight(), offer.settled);
        EXPECT_EQ (ui.getBounds().getBottomRight(), offer.settled);
        EXPECT_EQ (sizes.asked.size(), told) << "told inside the host's own call";

        EXPECT_EQ (idle->idle (handle), 0);

        if (offer.settled == juce::Point<int> (offer.width, offer.height))
        {
            EXPECT_EQ (sizes.asked.size(), told);
        }
        else
        {
            ASSERT_EQ (sizes.asked.size(), told + 1);
            EXPECT_EQ (sizes.asked.back(), offer.settled);
        }
    }

    EXPECT_EQ (plugin.plugin().getProcessor().getEditorScale(), 0.75f);

    descriptor->cleanup (handle);
}
