// The LV2 entry points: the plugin's and the UI's descriptors, which hand every call to an
// Lv2Plugin or an Lv2Ui.

#include "lv2/Lv2HostOptions.h"
#include "lv2/Lv2Plugin.h"
#include "lv2/Lv2Ui.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>
#include <iterator>

namespace
{
    // The handle must be the one instantiate returned; it is dereferenced without a null check.
    Lv2Plugin& pluginOf (LV2_Handle handle) { return *static_cast<Lv2Plugin*> (handle); }

    LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char*, const LV2_Feature* const* features)
    {
        // Written as a negation so that NaN is refused along with zero and negative rates.
        if (! (sampleRate > 0.0))
            return nullptr;

        // The host calls through a C interface, which an exception must not cross. A failed
        // construction becomes null, LV2's sign that instantiation failed.
        try
        {
            // Both descriptors share this function, so the descriptor's URI decides whether the
            // instance has sidechain inputs.
            return new Lv2Plugin (sampleRate, features, std::strcmp (descriptor->URI, VOZ_LV2_SIDECHAIN_URI) == 0);
        }
        catch (...)
        {
            return nullptr;
        }
    }

    LV2_State_Status save (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
    {
        return pluginOf (handle).save (store, state);
    }

    LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
    {
        return pluginOf (handle).restore (retrieve, state);
    }

    const void* extensionData (const char* uri)
    {
        // Static, because the host keeps using the returned pointer after this call ends.
        static const LV2_State_Interface state { save, restore };
        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
    }

    // The entries follow the field order of LV2_Descriptor: connect, activate, run, deactivate,
    // clean up, extension data. The lambdas capture nothing, which lets them convert to plain C
    // function pointers. The URI is stored as a pointer, so it must outlive the descriptor, as a
    // string literal does.
    constexpr LV2_Descriptor descriptorFor (const char* uri)
    {
        return {
            uri,
            instantiate,
            [] (LV2_Handle handle, uint32_t port, void* data) { pluginOf (handle).connectPort (port, data); },
            [] (LV2_Handle handle) { pluginOf (handle).activate(); },
            [] (LV2_Handle handle, uint32_t numSamples) { pluginOf (handle).run (numSamples); },
            [] (LV2_Handle handle) { pluginOf (handle).deactivate(); },
            [] (LV2_Handle handle) { delete static_cast<Lv2Plugin*> (handle); },
            extensionData
        };
    }

    // The effect, and the same effect with sidechain inputs.
    const LV2_Descriptor pluginDescriptors[] { descriptorFor (VOZ_LV2_URI), descriptorFor (VOZ_LV2_SIDECHAIN_URI) };

    // Serves both plugins: pluginUri says which one the UI is for and whether it has a sidechain.
    // Parent window, instance and resize feature all come from the host's feature list, but only
    // the parent is required here. The other two may be null when passed on to Lv2Ui.
    LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                                LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        const auto* parent = Lv2HostOptions::findFeature (features, LV2_UI__parent);

        if (widget == nullptr || parent == nullptr || pluginUri == nullptr
            || (std::strcmp (pluginUri, VOZ_LV2_URI) != 0 && std::strcmp (pluginUri, VOZ_LV2_SIDECHAIN_URI) != 0))
            return nullptr;

        // Feature data arrives as const, while the instance is used through a non-const pointer,
        // hence the cast.
        auto* instance = static_cast<Lv2Plugin*> (const_cast<void*> (Lv2HostOptions::findFeature (features, LV2_INSTANCE_ACCESS_URI)));
        auto ui = std::make_unique<Lv2Ui> (write, controller, instance, const_cast<void*> (parent),
                                           static_cast<const LV2UI_Resize*> (Lv2HostOptions::findFeature (features, LV2_UI__resize)),
                                           std::strcmp (pluginUri, VOZ_LV2_SIDECHAIN_URI) == 0);

        // On this return the unique_ptr destroys the UI, and the host's widget pointer stays
        // unwritten.
        if (! ui->isValid())
            return nullptr;

        *widget = ui->getWidget();
        // Ownership passes to the host, which gives the handle back to the cleanup function in
        // uiDescriptor.
        return ui.release();
    }

    const void* uiExtensionData (const char* uri)
    {
        static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle) { return static_cast<Lv2Ui*> (handle)->idle(); } };

        // The host resizing the UI: the handle it passes is the UI's own.
        static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle handle, int width, int height) {
            return static_cast<Lv2Ui*> (handle)->resizeByHost (width, height);
        } };

        // The host asks for each interface by URI; null tells it that the UI does not offer that
        // one.
        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idle;

        return std::strcmp (uri, LV2_UI__resize) == 0 ? &resize : nullptr;
    }

    // One UI descriptor is enough for both plugins, since instantiateUi accepts either URI.
    const LV2UI_Descriptor uiDescriptor {
        VOZ_LV2_URI ":UI",
        instantiateUi,
        [] (LV2UI_Handle handle) { delete static_cast<Lv2Ui*> (handle); },
        [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
            static_cast<Lv2Ui*> (handle)->portEvent (port, size, format, buffer);
        },
        uiExtensionData
    };
}

// C linkage keeps these names unmangled, as hosts look them up in the binary by exactly these
// symbols.
extern "C"
{
    // A host counts up from 0 until it gets null: 0 is the plain effect, 1 the one with sidechain
    // inputs, 2 ends the list.
    LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
    {
        return index < std::size (pluginDescriptors) ? &pluginDescriptors[index] : nullptr;
    }

    LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
    {
        return index == 0 ? &uiDescriptor : nullptr;
    }
}
