#pragma once

#include "lv2/Lv2Transport.h"
#include "lv2/PluginMessageThread.h"
#include "processor/BitCrusherAudioProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <atomic>
#include <memory>
#include <vector>

/**
    One instance of the LV2 plugin: the same processor as in every other format, driven
    through LV2 ports.

    Each parameter is a control input port in its own units. A value that a host writes to a
    port reaches the processor at the start of the next run, the way a host's automation
    reaches it in the other formats; a port that does not change leaves the parameter alone,
    so edits made in the editor or by loading a state stay until the host writes that port.
    The state is the processor's own state blob, stored as text under the same key the
    plugin has always used, so sessions saved with earlier builds load.

    Runs of any length are processed in pieces of at most the prepared block length, which
    comes from the host's options or, without them, a safe default. The bypass port fades
    between the processed and the untouched input over one block.
*/
class Lv2Plugin
{
public:
    /** The plugin, with or without its two sidechain inputs. */
    Lv2Plugin (double sampleRate, const LV2_Feature* const* features, bool withSidechain = false);
    ~Lv2Plugin();

    void connectPort (uint32_t port, void* data) noexcept;
    void activate();
    void deactivate();

    /** Processes one run. Our code here never allocates, locks or waits (the audio thread
        test counts it with the editor open); port values reach the processor without the
        framework's notification. */
    void run (uint32_t numSamples) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    BitCrusherAudioProcessor& getProcessor() noexcept { return *processor; }

    /** The parameters in port order. */
    const std::vector<juce::RangedAudioParameter*>& getParameters() const noexcept { return parameters; }

    /** The value, in the parameter's own units, that the last run took from the parameter's
        port: the editor uses it to tell the host's changes from its own. */
    float valueTakenFromHost (int parameterIndex) const noexcept { return takenFromHost[(size_t) parameterIndex].load(); }

    /** The value the plugin last found on the parameter's port (in a run, or when a state
        was restored): a port event that repeats it tells the plugin nothing new. */
    float valueSeenOnPort (int parameterIndex) const noexcept { return seenOnPort[(size_t) parameterIndex].load(); }

    /** The block length prepared when a host names none. */
    static constexpr int defaultBlockLength = 4096;

    /** The state's key, as earlier builds stored it. */
    static juce::String stateKey();

    /** Whether this is the plugin with the two sidechain inputs. */
    bool hasSidechainPorts() const noexcept { return hasSidechain; }

private:
    void applyControlPorts() noexcept;
    void processPiece (int start, int numSamples) noexcept;
    bool isEnabled() const noexcept;

    juce::ScopedJuceInitialiser_GUI framework;
    juce::SharedResourcePointer<PluginMessageThread> messageThread;
    std::unique_ptr<BitCrusherAudioProcessor> processor;
    std::vector<juce::RangedAudioParameter*> parameters;

    const bool hasSidechain;
    const LV2_URID_Map* map = nullptr;
    Lv2Transport transport;
    double sampleRate;
    int blockLength = defaultBlockLength;

    const float* audioIn[2] {};
    const float* sidechainIn[2] {};
    float* audioOut[2] {};
    const float* enabledPort = nullptr;
    const LV2_Atom_Sequence* controlEvents = nullptr;
    std::vector<const float*> parameterPorts;
    std::unique_ptr<std::atomic<float>[]> takenFromHost;
    std::unique_ptr<std::atomic<float>[]> seenOnPort;

    juce::AudioBuffer<float> wet, dry;
    juce::MidiBuffer midi;
    float enabledGain = 1.0f;
    bool active = false;
    bool firstRun = false;
};
