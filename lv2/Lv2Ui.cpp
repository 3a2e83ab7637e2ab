#include "lv2/Lv2Ui.h"

#include "lv2/Lv2PortLayout.h"

#include <cmath>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

Lv2Ui::Lv2Ui (LV2UI_Write_Function writeFunction, LV2UI_Controller hostController, Lv2Plugin* pluginInstance,
              LV2UI_Widget parent, const LV2UI_Resize* resize, bool forPluginWithSidechain)
    : write (writeFunction),
      controller (hostController),
      instance (pluginInstance),
      hostResize (resize != nullptr && resize->ui_resize != nullptr ? resize : nullptr),
      withSidechain (forPluginWithSidechain)
{
    if (instance != nullptr)
    {
        processor = &instance->getProcessor();
    }
    else
    {
        ownProcessor.reset (static_cast<BitCrusherAudioProcessor*> (createPluginFilter()));
        processor = ownProcessor.get();
    }

    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
        parameters.push_back (ranged);
        hostValues.push_back (ranged->convertFrom0to1 (ranged->getValue()));
    }

    editor.reset (processor->createEditorIfNeeded());

    if (editor == nullptr || parent == nullptr)
    {
        editor = nullptr;
        return;
    }

    setSize (editor->getWidth(), editor->getHeight());
    addAndMakeVisible (*editor);
    setOpaque (true);
    addToDesktop (0, parent);
    setVisible (true);

    if (hostResize != nullptr)
        hostResize->ui_resize (hostResize->handle, getWidth(), getHeight());
}

Lv2Ui::~Lv2Ui()
{
    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());

    editor = nullptr;
    removeFromDesktop();
}

void Lv2Ui::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

int Lv2Ui::resizeByHost (int width, int height)
{
    const juce::ScopedValueSetter<bool> inside (insideHostsResize, true);

    if (width > 0 && height > 0)
        setSize (width, height);

    return 0;
}

void Lv2Ui::tellHostTheSize()
{
    // Never from inside the host's own call into the UI: it may not expect one back there.
    sizeToTell = insideHostsResize;

    if (! sizeToTell && hostResize != nullptr)
        hostResize->ui_resize (hostResize->handle, getWidth(), getHeight());
}

void Lv2Ui::childBoundsChanged (juce::Component* child)
{
    // Only a size the editor chose itself: one this window gave it is already its own.
    if (child != editor.get() || editor->getLocalBounds() == getLocalBounds())
        return;

    setSize (editor->getWidth(), editor->getHeight());
    tellHostTheSize();
}

void Lv2Ui::portEvent (uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    const auto index = Lv2PortLayout::parameterForPort (port, (int) parameters.size(), withSidechain);

    if (index < 0 || format != 0 || bufferSize != sizeof (float) || buffer == nullptr)
        return;

    const auto value = *static_cast<const float*> (buffer);

    if (! std::isfinite (value))
        return;

    auto& parameter = *parameters[(size_t) index];
    const auto normalised = parameter.convertTo0to1 (value);
    hostValues[(size_t) index] = parameter.convertFrom0to1 (normalised);

    // A value the plugin has already found on that port is nothing new: the processor may
    // have moved on since (a restored state, the editor), and the next idle tells the host.
    // This is what keeps a session's restored sound when the host sends its stale port
    // values as the editor opens.
    if (instance != nullptr && value == instance->valueSeenOnPort (index))
        return;

    // A new value: without instance access this processor only ever learns it here; with
    // it, a host may send it before the run that takes it.
    if (normalised != parameter.getValue())
        parameter.setValueNotifyingHost (normalised);
}

int Lv2Ui::idle()
{
    get().deliverPendingMessages();
    sendChangesToHost();

    if (sizeToTell)
        tellHostTheSize();

    return 0;
}

void Lv2Ui::sendChangesToHost()
{
    if (write == nullptr)
        return;

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto value = parameters[i]->convertFrom0to1 (parameters[i]->getValue());

        if (value == hostValues[i])
            continue;

        // A value the plugin just took from the host's port is the host's own: its port
        // event is on the way, and echoing it could undo a newer move of the host's control.
        if (instance != nullptr && value == instance->valueTakenFromHost ((int) i))
            continue;

        hostValues[i] = value;
        write (controller, Lv2PortLayout::portForParameter ((int) i, withSidechain), sizeof (float), 0, &value);
    }
}
