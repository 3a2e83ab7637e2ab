#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/Crush.h"
#include "dsp/FilterTPT.h"
#include "dsp/Oscillator.h"
#include "editor/AnalyserComponent.h"
#include "dsp/PendingValue.h"
#include "processor/DryWetter.h"
#include "processor/FollowerModulation.h"
#include "processor/GestureUndoSteps.h"
#include "processor/LoadedPreset.h"
#include "processor/ParameterRouter.h"
#include "processor/ParameterValueGuard.h"
#include "processor/SmoothedGainInOut.h"

#include <array>
#include <atomic>

/**
    The effect: input gain, a dry copy, three LFOs, the crusher with the filter before or
    after it, the dry/wet mix and output gain, with peak levels for the meters.

    All parameters (ParameterLayout) live in `parameters`; its tree is the whole saved state. Parameter
    changes may come from any thread: each stage records them lock-free and the audio
    thread takes them at the start of the next block. processBlock allocates nothing,
    takes no lock and accepts blocks longer than prepared by processing them in pieces.
*/
class BitCrusherAudioProcessor : public juce::AudioProcessor,
                                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Creates the processor with stereo buses and the default patch. */
    BitCrusherAudioProcessor();

    /** Destroys the stages before the parameter tree they listen to. */
    ~BitCrusherAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    /** Sizes every buffer and smoother for the stream; called before processing starts. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Frees the dry copy. */
    void releaseResources() override;

    /** Accepts mono in to mono out and stereo in to stereo out, with the sidechain input
        disabled, mono or stereo. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Runs the effect on the block in place; the MIDI buffer is left as it is. The block's
        channels are the main input's, then (when its bus is enabled) the sidechain's, which
        the envelope follower may listen to; the output is written over the main ones. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;

    bool acceptsMidi() const override;

    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;

    /** Called by the editor as it closes: values changed quietly are no longer sent to the
        framework's listeners until an editor opens again. */
    void editorClosing();

    bool hasEditor() const override;

    /** The programs are the factory presets. */
    int getNumPrograms() override;

    /** The factory preset loaded last ("Default" until one is). */
    int getCurrentProgram() override;

    /** Loads a factory preset, as a preset file loads: call on the message thread. */
    void setCurrentProgram (int index) override;

    const juce::String getProgramName (int index) override;

    /** Does nothing: factory presets keep their names. */
    void changeProgramName (int index, const juce::String& newName) override;

    /** Writes the parameter tree as the state blob, with the editor's scale unless it is
        the standard one (so the state of an instance never scaled reads as before). */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Restores the parameter tree, and the editor's scale if the blob has one, from a
        state blob; anything invalid is ignored. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The state as a preset holds it: the parameter tree alone, without the editor's scale. */
    juce::MemoryBlock getPresetState();

    /** The size the editor opens at, as a factor of its layout (EditorScaleState). */
    float getEditorScale() const noexcept { return editorScale.load(); }

    /** Called by the editor whenever its size changes; kept in the instance's state. */
    void setEditorScale (float scale) noexcept;

    /** Loads a preset file, as a preset chosen in the editor loads, and makes its folder
        the one the preset dialogs open next, whether or not it loads. A file that cannot be
        read or is not a state blob changes nothing and fails. */
    juce::Result loadPresetFile (const juce::File& file);

    /** A factory preset as a host keeps a state: restoring it loads the preset and names
        it (LV2 hosts restore a preset's state). */
    juce::MemoryBlock getProgramStateForHost (int index);

    /** The name of the preset loaded last: the program the host or the editor chose, the
        preset file loaded or saved, or the one a restored session was saved with. */
    juce::String getLoadedPresetName() const;

    /** True once a control differs from where the preset loaded last put it. */
    bool isLoadedPresetModified() const;

    /** Saves the state blob as a preset file, and makes its folder the one the preset
        dialogs open next; fails, with any existing file left as it was, if it cannot be
        written completely. */
    juce::Result savePresetFile (const juce::File& file);

    /** Sets a parameter from the audio thread, as a host's automation does, without the
        framework's notification (which locks): the signal path takes the value at once,
        the framework's listeners (tree, editor, host) are told from the message thread.
        The value is made valid first, as ParameterValueGuard would. Never locks,
        allocates or waits. */
    void setParameterFromAudioThread (int parameterIndex, float normalisedValue) noexcept;

    /** Tells the framework's listeners now what setParameterFromAudioThread() changed; call
        before saving a state, never on the audio thread. */
    void sendPendingParameterNotifications();

    /** Records a change of "pre / post", of an LFO amount or of the LFOs' stereo phase;
        safe to call from any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Makes the LFOs' sample-and-hold draws, and the converter's dither and jitter, repeatable; call before processing starts. */
    void setRandomSeed (juce::int64 seed);

    /** Chooses between the per-block fast paths of every stage (the default) and the plain
        per-sample loops they replace, kept as the reference they must match bit for bit.
        Call before processing starts. */
    void setUseFastPaths (bool shouldUseFastPaths) noexcept;

    //==============================================================================
    /** Peak magnitude of the last block after the input gain. */
    std::atomic<float> inputLevel { 0.0f };

    /** Peak magnitude of the last block after the output gain. */
    std::atomic<float> outputLevel { 0.0f };

    /** The envelope follower's level at the end of the last block, 0 … 1; it follows while
        an editor is open, or while it moves something. */
    std::atomic<float> followerLevel { 0.0f };

    /** Whether the last block had a sidechain to listen to (the host enabled its bus, or
        connected its ports; see reportSidechainConnection()). */
    std::atomic<bool> sidechainConnected { false };

    /** For a wrapper that feeds the sidechain channels always and knows better whether a
        sidechain is connected (LV2's optional ports): from now on it reports that, after
        each block. The audio thread's. */
    void reportSidechainConnection (bool connected) noexcept;

    /** The spectrum of the output, fed by processBlock and shown by the editor. */
    AnalyserComponent analyser;

    /** The folder where the preset dialogs open: at first the shared documents folder, or
        the user's own where that cannot be written to; then the folder of the last preset. */
    juce::File presetFolder;

    /** The undo history of the parameter tree. */
    juce::UndoManager undoManager;

    /** The parameters; its tree of type "BitcrushOutputParams" is the saved state. */
    juce::AudioProcessorValueTreeState parameters;

private:
    // Presets and programs restore the sound only; a host's state restores the view too.
    void restoreState (const void* data, int sizeInBytes, bool withEditorScale);

    inline static const juce::Identifier editorScaleAttribute { "editorScale" };

    // A host's state names the preset it came from, and whether a control had moved since,
    // so that a reopened session shows the name it was saved with. Presets carry neither.
    inline static const juce::Identifier presetNameAttribute { "presetName" };
    inline static const juce::Identifier presetEditedAttribute { "presetEdited" };

    void rememberRestoredPreset (const juce::String& name, bool edited);

    // Declared after the parameters they watch, so they are made after and destroyed before them.
    DeferredParameterNotifications parameterNotifications { *this };
    ParameterRouter router { parameters, parameterNotifications };
    ParameterValueGuard valueGuard { *this, parameterNotifications };
    GestureUndoSteps gestureUndoSteps { parameters };

    /** The host's tempo and transport, as far as this effect uses them. */
    struct Transport
    {
        double bpm = 120.0;
        bool isPlaying = false;
        double ppqPosition = 0.0;
    };

    Transport readTransport() const;
    void processPiece (juce::AudioBuffer<float>& block, juce::AudioBuffer<float>* sidechain, const Transport& transport) noexcept;
    void fillModulation (int numSamples, int numChannels, const Transport& transport) noexcept;
    void startFromPendingChanges() noexcept;

    static constexpr int numLfos = 3;

    DryWetter dryWetter;
    FollowerModulation follower;
    std::atomic<bool> editorShowsFollower { false };
    bool wrapperReportsSidechain = false;
    SmoothedGainInOut inputGain;
    SmoothedGainInOut outputGain;
    Crush crush;
    std::atomic<bool> filterPost { false };
    FilterTPT filterStage;
    std::array<juce::AudioBuffer<float>, numLfos> lfoBuffers;
    std::array<Oscillator, numLfos> lfos;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, numLfos> amountSmoothers;

    std::array<PendingValue<float>, numLfos> pendingAmounts;

    // How far the right channel's LFOs run ahead, in cycles; for each LFO, whether it does
    // in this block (it moves, and the phase is not 0): then its buffer's second channel is
    // the right channel's own.
    std::atomic<float> lfoPhaseCycles { 0.0f };
    std::array<bool, numLfos> stereoModulation {};
    bool useFastPaths = true;
    int preparedBlockSize = 0;
    bool startPending = false;
    std::atomic<int> currentProgram { 0 };
    LoadedPreset loadedPreset;

    // A host may save the state on a thread of its own while the editor is resized.
    std::atomic<float> editorScale { 1.0f };
    double preparedSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BitCrusherAudioProcessor)
};
