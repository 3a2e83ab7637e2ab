#pragma once

#include "lv2/HostDrivenMessageLoop.h"
#include "lv2/Lv2Plugin.h"

#include <lv2/ui/ui.h>

#include <vector>

/**
    The editor as an LV2 X11 UI, embedded in the window the host gives.

    Where the host offers instance access, the editor works on the running plugin's own
    processor, so its meters and analyser move. Otherwise it gets a processor of its own
    that only holds the parameters. Either way the host's controls and the editor follow
    each other: a value the host sends for a port is set on the parameter, and on every
    idle call each parameter whose value differs from what the host last knew is written
    to its port, whatever changed it (a knob, a preset loaded in the editor, undo).

    The UI says it is not for the user to resize (ui:noUserResize): the editor changes its
    size itself, to one of its listed sizes, and tells the host (ui:resize). A host that
    gives it another size anyway gets the largest listed size that fits into it, and hears
    so at the next idle call, outside its own call.

    The host's UI thread is the framework's message thread for as long as the UI exists,
    component included: the message loop is held by the first base class, built before
    the component and gone after it.
*/
class Lv2Ui : private juce::SharedResourcePointer<HostDrivenMessageLoop>,
              public juce::Component
{
public:
    /** Builds the editor in the parent window; check isValid() afterwards. */
    Lv2Ui (LV2UI_Write_Function write, LV2UI_Controller controller, Lv2Plugin* instance,
           LV2UI_Widget parent, const LV2UI_Resize* resize, bool forPluginWithSidechain = false);
    ~Lv2Ui() override;

    bool isValid() const noexcept { return editor != nullptr; }

    /** The editor's X11 window, for the host. */
    LV2UI_Widget getWidget() { return (LV2UI_Widget) getWindowHandle(); }

    /** A port's value as the host sends it. */
    void portEvent (uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);

    /** Delivers the editor's messages and tells the host what changed; 0 while open. */
    int idle();

    /** The host gives the UI a new size: the editor takes the largest listed size inside
        it, which the host hears of at the next idle call; 0. */
    int resizeByHost (int width, int height);

    void resized() override;

    /** The editor resized itself (its size list, its screen): the window follows, and the
        host hears of it. */
    void childBoundsChanged (juce::Component* child) override;

private:
    void sendChangesToHost();
    void tellHostTheSize();

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    Lv2Plugin* instance;
    std::unique_ptr<BitCrusherAudioProcessor> ownProcessor;
    BitCrusherAudioProcessor* processor = nullptr;
    std::vector<juce::RangedAudioParameter*> parameters;
    std::vector<float> hostValues;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const LV2UI_Resize* hostResize = nullptr;
    bool withSidechain = false;
    bool insideHostsResize = false, sizeToTell = false;
};
