#pragma once

/**
    What the application's audio callback hands the processor instead of the device's input:
    a file or the demo loop playing, or the device's input itself.

    prepareToReplace() and replacementStopped() come from the thread that starts and stops
    the device, never while replace() runs; replace() comes from the audio thread and must
    neither allocate, lock nor wait.
*/
class InputReplacement
{
public:
    virtual ~InputReplacement() = default;

    /** The device is about to start: its rate and largest block, and the processor's input
        channels (main bus, then sidechain bus). */
    virtual void prepareToReplace (double sampleRate, int maximumBlockSize, int mainChannels, int sidechainChannels) = 0;

    /** Returns the channels to process in place of the device's, numChannels set to their
        count; or nullptr to keep the device's input. */
    virtual const float* const* replace (const float* const* deviceInputs, int& numChannels, int numSamples) noexcept = 0;

    /** The device has stopped. */
    virtual void replacementStopped() = 0;
};
