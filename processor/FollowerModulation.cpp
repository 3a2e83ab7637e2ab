/*
 * An envelope follower's level, scaled by an amount per target, is added to three control buffers
 * and returned as an offset for the mix. process() first takes the pending parameter changes, then
 * decides whether the follower needs to run, writes one level per sample and adds the shares to
 * what the controls already hold. The three control amounts glide from sample to sample, while the
 * mix amount is applied once per block.
 */
#include "processor/FollowerModulation.h"

#include "parameters/ParameterIDs.h"

#include <cmath>

void FollowerModulation::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A value that is not a number (a host's broken automation) is not a setting: keep the last.
    if (! std::isfinite (newValue))
        return;

    namespace ID = ParameterIDs;

    if (parameterID == ID::followAttack || parameterID == ID::followRelease)
        follower.parameterChanged (parameterID, newValue);

    if (parameterID == ID::followSource)
        pendingSource.set (juce::roundToInt (newValue));

    if (parameterID == ID::followBits)
        pendingAmounts[0].set (newValue);

    if (parameterID == ID::followRate)
        pendingAmounts[1].set (newValue);

    if (parameterID == ID::followCutoff)
        pendingAmounts[2].set (newValue);

    if (parameterID == ID::followMix)
        pendingMixAmount.set (newValue);
}

void FollowerModulation::prepare (double sampleRate, int maximumBlockSize)
{
    follower.prepare (sampleRate);
    levels.setSize (1, juce::jmax (1, maximumBlockSize), false, false, false);

    // A glide lasts 0.05 seconds, 2400 samples at 48000 Hz.
    for (auto& amount : amounts)
        amount.reset ((int) std::floor (sampleRate * (double) 0.05f));

    // Changes that arrived before this preparation are taken without a glide.
    takeChanges (true);
    following = false;
}

void FollowerModulation::startFromPendingChanges() noexcept
{
    takeChanges (true);
}

void FollowerModulation::takeChanges (bool atOnce) noexcept
{
    for (size_t k = 0; k < amounts.size(); ++k)
    {
        float amount = 0.0f;

        if (pendingAmounts[k].take (amount))
        {
            if (atOnce)
                amounts[k].setCurrentAndTargetValue (amount);
            else
                amounts[k].setTargetValue (amount);
        }
    }

    // This amount needs no glide here, because the dry/wet mix fades each change of its offset
    // over a block.
    pendingMixAmount.take (mixAmount);

    int chosen = 0;

    // Any value other than 1 selects the input.
    if (pendingSource.take (chosen))
        source = chosen == 1 ? Source::sidechain : Source::input;
}

float FollowerModulation::process (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* sidechain, int numSamples,
                                   std::array<juce::AudioBuffer<float>, 3>& controls, bool levelWanted,
                                   const std::array<bool, 3>& stereo) noexcept
{
    takeChanges (false);

    // An amount gliding to 0 still counts as moving, or its last share would be cut off abruptly.
    auto moves = mixAmount != 0.0f;

    for (auto& amount : amounts)
        moves = moves || amount.isSmoothing() || amount.getTargetValue() != 0.0f;

    // Nothing to add and nobody watching: the follower rests, and starts afresh when needed.
    if (! moves && ! levelWanted)
    {
        // Reset only on the first resting block; later ones have nothing left to clear.
        if (following)
            follower.reset();

        following = false;
        return 0.0f;
    }

    following = true;
    // A chosen sidechain that is absent stays null and is followed as zero channels; it does not
    // fall back to the input.
    const auto& heard = source == Source::sidechain ? sidechain : &input;
    // The block must not be longer than prepare() was told, as this buffer holds one level per
    // sample.
    auto* level = levels.getWritePointer (0);

    if (heard != nullptr)
        follower.process (heard->getArrayOfReadPointers(), heard->getNumChannels(), numSamples, level);
    else
        follower.process (nullptr, 0, numSamples, level);

    for (size_t k = 0; k < amounts.size(); ++k)
    {
        auto& amount = amounts[k];

        // A settled amount of 0 would add nothing, so its control buffer is left untouched.
        if (! amount.isSmoothing() && amount.getTargetValue() == 0.0f)
            continue;

        auto* control = controls[k].getWritePointer (0);
        // The right channel's LFOs ran ahead: the follower's share goes to it too.
        auto* right = stereo[k] ? controls[k].getWritePointer (1) : nullptr;

        if (! amount.isSmoothing())
        {
            const auto settled = amount.getTargetValue();

            for (int i = 0; i < numSamples; ++i)
                control[i] += settled * level[i];

            if (right != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    right[i] += settled * level[i];

            continue;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            // Drawn once per sample and shared by both channels: a second getNextValue() for the
            // right one would run the glide at double speed and give the channels different
            // amounts.
            const auto share = amount.getNextValue() * level[i];
            control[i] += share;

            if (right != nullptr)
                right[i] += share;
        }
    }

    // The level after the block's last sample stands for the whole block: an amount of 0.5 at
    // level 0.6 moves the mix by 0.3.
    return mixAmount * follower.getLevel();
}
