#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace test
{
    /** The spectrum of a stretch of one channel, Blackman-Harris windowed, for measuring
        tones and bands in dBFS (a full-scale sine reads 0 dB). */
    class FrequencyLevels
    {
    public:
        /** Analyses the largest power-of-two number of samples from start on; or, with a
            segment size, averages the power spectra of as many segments of that size as fit
            (which steadies the level of noise in every bin). */
        FrequencyLevels (const juce::AudioBuffer<float>& buffer, int channel, int start, double sampleRate, int segmentSize = 0);

        /** The peak level of a tone at the frequency: the highest bin within three of it. */
        double toneDb (double frequencyHz) const;

        /** The power of everything between the two frequencies, in dB of a full-scale sine's peak. */
        double bandDb (double lowHz, double highHz) const;

        /** The mean bin level within two bins of the frequency, in the units of toneDb(): a
            tone's main lobe, or the noise there when there is no tone. */
        double lobeDb (double frequencyHz) const;

        /** The median bin level between the two frequencies, in the units of toneDb(). */
        double medianDb (double lowHz, double highHz) const;

        /** Signal to noise in dB: the tone's band (±bins around it) against everything else from
            20 Hz to 20 kHz. */
        double signalToNoiseDb (double frequencyHz) const;

        /** What stands outside a tone's first harmonics (folded into the band where they lie
            above half the rate; six bins either side of each, and DC): its power in dB
            relative to the fundamental's, and the strongest single line in it, in dBFS. */
        struct Inharmonic { double powerDb, strongestLineDb; };
        Inharmonic inharmonic (double fundamentalHz, int harmonics) const;

        /** The frequency of the strongest bin between the two frequencies. */
        double strongestHz (double lowHz, double highHz) const;

        /** The width of one bin in Hz. */
        double getBinWidthHz() const { return binWidthHz; }

    private:
        int binOf (double frequencyHz) const;
        double binPower (int bin) const;

        std::vector<double> magnitudes;
        double binWidthHz = 1.0, windowSum = 1.0, windowSquareSum = 1.0;
        int size = 1;
    };
}
