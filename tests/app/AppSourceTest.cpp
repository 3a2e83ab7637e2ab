// The application's source player, driven as the app's audio callback drives it: a file or
// the demo loop comes out at the device's rate, unchanged where the rates match, with
// nothing allocated or locked on the audio thread while the reader runs; bad files are
// refused with a sentence and change nothing.

#include "app/AudioFileOpener.h"
#include "app/DemoLoop.h"
#include "app/SourceBar.h"
#include "app/SourcePlayer.h"
#include "cli/RenderCliFixture.h"

// The counting replaces malloc and the mutex functions, which a sanitizer build owns: there
// the same tests look for races and memory errors instead, and count nothing.
#if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
 #define VOZ_SANITIZED 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer) || __has_feature (address_sanitizer)
  #define VOZ_SANITIZED 1
 #endif
#endif

#if VOZ_SANITIZED
namespace
{
    thread_local bool armed = false;
    std::atomic<int> allocations { 0 }, lockAcquisitions { 0 };
}
#else
 // Its operator delete hands the C library's free what its operator new took from the C
 // library's malloc, which GCC, seeing the two inlined here, takes for a mismatch.
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
 #include "support/AudioThreadCounters.h"
 #pragma GCC diagnostic pop
#endif

#include <chrono>
#include <thread>

namespace
{
    constexpr int blockSize = 256;

    /** Waits, at most ten seconds, for a condition that the reader thread brings about. */
    template <typename Condition>
    bool waitFor (Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }

    /** What the processor receives over a number of callbacks, made on an armed thread of
        its own: the channels as given, the allocations and locks counted. */
    struct Played
    {
        juce::AudioBuffer<float> samples;
        int channels = 0;
        int allocations = 0, locks = 0;
    };

    Played playBlocks (SourcePlayer& player, int numBlocks, int deviceChannels = 2)
    {
        Played played;
        played.samples.setSize (4, numBlocks * blockSize);
        played.samples.clear();
        juce::AudioBuffer<float> device (4, blockSize);
        device.clear();

        std::thread audio ([&]
        {
            const auto allocationsBefore = allocations.load(), locksBefore = lockAcquisitions.load();
            armed = true;

            for (int block = 0; block < numBlocks; ++block)
            {
                auto count = deviceChannels;
                const auto* const* channels = player.replace (device.getArrayOfReadPointers(), count, blockSize);

                if (channels == nullptr)
                {
                    played.channels = -1;
                    continue;
                }

                played.channels = count;

                for (int c = 0; c < count; ++c)
                    played.samples.copyFrom (c, block * blockSize, channels[c], blockSize);
            }

            armed = false;
            played.allocations = allocations.load() - allocationsBefore;
            played.locks = lockAcquisitions.load() - locksBefore;
        });

        audio.join();
        return played;
    }

    /** Runs stopped callbacks, as a running device does, until the reader has queued the
        frames (a request is served once the audio thread has dropped what was queued). */
    bool settle (SourcePlayer& player, int frames)
    {
        return waitFor ([&]
        {
            playBlocks (player, 1);
            return player.isSettled() && player.getFramesAhead() >= frames;
        });
    }

    class AppSource : public test::RenderCli
    {
    protected:
        /** A 48 kHz file of a ramp of distinct values per channel, each sample its own. */
        juce::File rampFile (const juce::String& name, int frames, int channels, double rate = 48000.0)
        {
            juce::AudioBuffer<float> ramp (channels, frames);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    ramp.setSample (c, i, (float) ((i % 9973) + 1) / 16384.0f * (c == 0 ? 1.0f : -1.0f));

            return writeWav (name, ramp, rate);
        }

        static juce::String firstDifference (const juce::AudioBuffer<float>& played, int channel, int start,
                                             const juce::AudioBuffer<float>& expected, int expectedChannel, int length)
        {
            for (int i = 0; i < length; ++i)
            {
                const auto want = expected.getSample (expectedChannel, i % expected.getNumSamples());

                if (played.getSample (channel, start + i) != want)
                    return "sample " + juce::String (i) + " of channel " + juce::String (channel) + ": "
                           + juce::String (played.getSample (channel, start + i), 9) + " instead of " + juce::String (want, 9);
            }

            return "none";
        }
    };
}

TEST_F (AppSource, AFileAtTheDevicesRatePlaysUnchangedFromABlocksStartToItsEndWithNothingAllocatedOrLocked)
{
    const auto frames = 30000; // fits in what the reader queues ahead: no block waits for it
    const auto source = rampFile ("ramp.wav", frames, 2);
    const auto expected = read (source).samples;

    SourcePlayer player;
    player.prepareToReplace (48000.0, blockSize, 2, 0);
    ASSERT_EQ (player.useFile (source), "");
    player.setLooping (false);
    ASSERT_TRUE (settle (player, frames)) << player.getFramesAhead() << " frames ahead";

    // Stopped: silence, and the file's frames stay queued.
    auto played = playBlocks (player, 4);
    EXPECT_EQ (played.samples.getMagnitude (0, played.samples.getNumSamples()), 0.0f);

    player.play();
    const auto blocks = frames / blockSize + 3;
    played = playBlocks (player, blocks);
    ASSERT_EQ (played.channels, 2);
    EXPECT_EQ (firstDifference (played.samples, 0, 0, expected, 0, frames), "none");
    EXPECT_EQ (firstDifference (played.samples, 1, 0, expected, 1, frames), "none");
    EXPECT_EQ (played.samples.getMagnitude (frames, blocks * blockSize - frames), 0.0f) << "after the end";
    EXPECT_EQ (played.allocations, 0);
    EXPECT_EQ (played.locks, 0);

    // At its end it stops and goes back to the start.
    EXPECT_FALSE (player.isPlaying());
    EXPECT_TRUE (settle (player, frames));
    EXPECT_EQ (player.getPositionSeconds(), 0.0);
}

TEST_F (AppSource, ALoopingFileGoesOnWithoutAGapAndASeekStartsExactlyThere)
{
    const auto frames = 7000;
    const auto source = rampFile ("short.wav", frames, 2);
    const auto expected = read (source).samples;

    SourcePlayer player;
    player.prepareToReplace (48000.0, blockSize, 2, 0);
    ASSERT_EQ (player.useFile (source), "");
    ASSERT_TRUE (player.isLooping()) << "loops unless told otherwise";
    ASSERT_TRUE (settle (player, 40 * blockSize));

    player.play();
    auto played = playBlocks (player, 40);
    EXPECT_EQ (firstDifference (played.samples, 0, 0, expected, 0, 40 * blockSize), "none") << "three loops and more, tiled";
    EXPECT_EQ (played.allocations, 0);
    EXPECT_EQ (played.locks, 0);
    EXPECT_NEAR (player.getPositionSeconds(), std::fmod (40.0 * blockSize, frames) / 48000.0, 1.0e-9);

    // A seek: nothing of the old position after it, the new one from a block's start.
    player.stop();
    player.seekSeconds (0.1);
    ASSERT_TRUE (settle (player, 10 * blockSize));
    EXPECT_NEAR (player.getPositionSeconds(), 0.1, 1.0e-9);
    player.play();
    played = playBlocks (player, 10);
    juce::AudioBuffer<float> fromThere (1, frames);
    for (int i = 0; i < frames; ++i)
        fromThere.setSample (0, i, expected.getSample (0, (4800 + i) % frames));
    EXPECT_EQ (firstDifference (played.samples, 0, 0, fromThere, 0, 10 * blockSize), "none");
    EXPECT_TRUE (player.isPlaying());
}

TEST_F (AppSource, ChannelsMeetTheProcessorsBusesAndASidechainFileIsHeardAlongside)
{
    const auto mono = rampFile ("mono.wav", 5000, 1);
    const auto stereo = rampFile ("stereo.wav", 5000, 2);
    const auto side = rampFile ("side.wav", 3000, 1);
    const auto monoSamples = read (mono).samples;
    const auto sideSamples = read (side).samples;

    struct Case
    {
        juce::File source;
        int mainChannels, sidechainChannels;
        bool withSidechain;
    };

    for (const auto& [source, mainChannels, sidechainChannels, withSidechain] :
         { Case { mono, 2, 0, false }, Case { stereo, 1, 0, false }, Case { stereo, 2, 2, true }, Case { mono, 2, 2, false } })
    {
        SCOPED_TRACE (source.getFileName() + " into " + juce::String (mainChannels) + "+" + juce::String (sidechainChannels));
        SourcePlayer player;
        player.prepareToReplace (48000.0, blockSize, mainChannels, sidechainChannels);
        player.setLooping (false);
        ASSERT_EQ (player.useFile (source), "");

        if (withSidechain)
        {
            ASSERT_EQ (player.useSidechainFile (side), "");
        }

        ASSERT_TRUE (settle (player, 5000));
        player.play();
        const auto played = playBlocks (player, 20, 4);
        ASSERT_EQ (played.channels, mainChannels + sidechainChannels);

        if (source == mono)
        {
            EXPECT_EQ (firstDifference (played.samples, 0, 0, monoSamples, 0, 5000), "none");
            EXPECT_EQ (firstDifference (played.samples, 1, 0, monoSamples, 0, 5000), "none") << "a mono file on both channels";
        }
        else if (mainChannels == 1)
        {
            // The mean of a left and right of opposite signs.
            EXPECT_EQ (played.samples.getMagnitude (0, 0, 5000), 0.0f);
        }

        if (withSidechain)
        {
            EXPECT_EQ (firstDifference (played.samples, 2, 0, sideSamples, 0, 3000), "none");
            EXPECT_EQ (firstDifference (played.samples, 3, 0, sideSamples, 0, 3000), "none");
            EXPECT_EQ (played.samples.getMagnitude (2, 3000, 2000), 0.0f) << "silence after the sidechain's end";
        }
        else if (sidechainChannels > 0)
        {
            EXPECT_EQ (played.samples.getMagnitude (2, 0, 5000), 0.0f) << "the device's own sidechain inputs (silent here)";
        }
    }
}

TEST_F (AppSource, AFileAtAnotherRateIsResampledToTheDevicesRate)
{
    // A 441 Hz sine at 44.1 kHz on a 48 kHz device: 441 Hz still, at its level, for the
    // file's duration (plus the interpolator's delay).
    const auto source = writeWav ("sine.wav", test::makeSine (441.0, 44100.0, 22050, 2, 0.5f), 44100.0);
    SourcePlayer player;
    player.prepareToReplace (48000.0, blockSize, 2, 0);
    player.setLooping (false);
    ASSERT_EQ (player.useFile (source), "");
    EXPECT_DOUBLE_EQ (player.getLengthSeconds(), 0.5);
    ASSERT_TRUE (settle (player, 24000));

    player.play();
    const auto played = playBlocks (player, 110);
    int crossings = 0;
    double sum = 0.0;

    for (int i = 2000; i < 22000; ++i)
    {
        crossings += (played.samples.getSample (0, i - 1) < 0.0f) != (played.samples.getSample (0, i) < 0.0f);
        sum += juce::square ((double) played.samples.getSample (0, i));
    }

    EXPECT_NEAR (crossings, 2.0 * 441.0 * 20000.0 / 48000.0, 2.0);
    // The interpolator's weights sum to a little less than one (-0.09 dB measured here).
    EXPECT_NEAR (juce::Decibels::gainToDecibels (std::sqrt (sum / 20000.0)), juce::Decibels::gainToDecibels (0.5 / std::sqrt (2.0)), 0.15);

    int last = 0;
    for (int i = 0; i < played.samples.getNumSamples(); ++i)
        if (std::abs (played.samples.getSample (0, i)) > 1.0e-3f)
            last = i;

    EXPECT_NEAR (last, 24000, 200) << "where the sound ends";
    EXPECT_EQ (played.allocations, 0);
    EXPECT_EQ (played.locks, 0);
}

TEST_F (AppSource, GoingDownToALowerRateWhatWouldFoldBackIsTakenOut)
{
    // A 96 kHz file on a 48 kHz device: 10 and 21 kHz pass, 27, 30 and 40 kHz (which would
    // fold back to 21, 18 and 8 kHz) are 85 dB down at least.
    for (const auto& [hz, passes] : { std::pair { 10000.0, true }, { 21000.0, true }, { 27000.0, false }, { 30000.0, false },
                                      { 40000.0, false } })
    {
        SCOPED_TRACE (hz);
        const auto source = writeWav ("high.wav", test::makeSine (hz, 96000.0, 96000, 2, 0.5f), 96000.0);
        SourcePlayer player;
        player.prepareToReplace (48000.0, blockSize, 2, 0);
        player.setLooping (false);
        ASSERT_EQ (player.useFile (source), "");
        ASSERT_TRUE (settle (player, 40000));
        player.play();
        const auto played = playBlocks (player, 150);
        double sum = 0.0;

        for (int i = 4000; i < 36000; ++i)
            sum += juce::square ((double) played.samples.getSample (0, i));

        const auto level = juce::Decibels::gainToDecibels (std::sqrt (sum / 32000.0), -200.0) - juce::Decibels::gainToDecibels (0.5 / std::sqrt (2.0));
        std::cout << hz << " Hz at 96 kHz on a 48 kHz device: " << level << " dB" << std::endl;

        if (passes)
            EXPECT_NEAR (level, 0.0, 0.2);
        else
            EXPECT_LT (level, -85.0);
        EXPECT_EQ (played.allocations, 0);
    }
}

TEST_F (AppSource, BadFilesAreRefusedWithASentenceAndChangeNothing)
{
    const auto good = rampFile ("good.wav", 4800, 2);

    const auto notAudio = file ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not a sound at all"));

    juce::AudioBuffer<float> three (3, 4800);
    three.clear();
    const auto threeChannels = writeWav ("three.wav", three, 48000.0);

    const auto cut = file ("cut.wav");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (rampFile ("whole.wav", 48000, 2).loadFileAsData (bytes));
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    }

    const auto folderNamedLikeAudio = file ("folder.wav");
    ASSERT_TRUE (folderNamedLikeAudio.createDirectory());

    const std::pair<juce::File, const char*> cases[] = {
        { file ("missing.wav"), "not there" },
        { folderNamedLikeAudio, "not there" },
        { notAudio, "not a WAV, AIFF, FLAC or Ogg Vorbis audio file" },
        { threeChannels, "3 channels" },
        { cut, "cut short" },
    };

    SourcePlayer player;
    ASSERT_EQ (player.useFile (good), "");

    for (const auto& [bad, expected] : cases)
    {
        const auto problem = player.useFile (bad);
        EXPECT_TRUE (problem.contains (expected)) << bad.getFileName() << ": " << problem;
        EXPECT_TRUE (problem.contains (bad.getFileName())) << problem;
        EXPECT_EQ (player.getFile(), good) << bad.getFileName();
        EXPECT_EQ (player.getKind(), SourcePlayer::Kind::file);
    }

    // The sidechain keeps to the renderer's rule: the source's rate.
    const auto other = rampFile ("other-rate.wav", 4410, 1, 44100.0);
    EXPECT_TRUE (player.useSidechainFile (other).contains ("must be the same"));
    EXPECT_EQ (player.getSidechainFile(), juce::File());
}

TEST (DemoLoop, IsFourSecondsOfStereoAtMinusThreeDecibelsThatLoopsWithoutAClick)
{
    const auto loop = DemoLoop::make();
    ASSERT_EQ (loop.getNumChannels(), 2);
    ASSERT_EQ (loop.getNumSamples(), 4 * 48000);

    const auto peak = juce::jmax (loop.getMagnitude (0, 0, loop.getNumSamples()), loop.getMagnitude (1, 0, loop.getNumSamples()));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (peak), -3.0f, 0.01f);

    // Its last and first samples meet: no step where it wraps.
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (std::abs (loop.getSample (c, loop.getNumSamples() - 1) - loop.getSample (c, 0)), 1.0e-3f);

    // Something in every beat: no silent stretch of a quarter second.
    for (int start = 0; start + 12000 <= loop.getNumSamples(); start += 12000)
        EXPECT_GT (loop.getRMSLevel (0, start, 12000), 0.01f) << "at " << start;

    // The same every time, and readable as the file the player and the export read.
    EXPECT_EQ (DemoLoop::asWav(), DemoLoop::asWav());
    auto opened = AudioFileOpener::open (std::make_unique<juce::MemoryInputStream> (DemoLoop::asWav(), true), DemoLoop::name());
    ASSERT_NE (opened.reader, nullptr) << opened.problem;
    EXPECT_EQ (opened.reader->lengthInSamples, loop.getNumSamples());
}

TEST_F (AppSource, TheDeviceInputPassesAsItIsAndTheDemoLoopPlaysOnlyOncePlayIsPressed)
{
    SourcePlayer player;
    player.prepareToReplace (48000.0, blockSize, 2, 0);
    EXPECT_EQ (player.getKind(), SourcePlayer::Kind::deviceInput);
    EXPECT_EQ (playBlocks (player, 2).channels, -1) << "the device's own channels";

    ASSERT_EQ (player.useDemoLoop(), "");
    EXPECT_FALSE (player.isPlaying());
    ASSERT_TRUE (settle (player, 20 * blockSize));
    EXPECT_EQ (playBlocks (player, 4).samples.getMagnitude (0, 4 * blockSize), 0.0f);

    player.play();
    const auto played = playBlocks (player, 20);
    const auto loop = DemoLoop::make();
    EXPECT_EQ (firstDifference (played.samples, 0, 0, loop, 0, 20 * blockSize), "none");

    player.useDeviceInput();
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (playBlocks (player, 2).channels, -1);
}

TEST_F (AppSource, TheSettingsKeepTheSourceAndAFileThatIsGoneGivesWayToTheDemoLoop)
{
    // A first start plays nothing yet: the demo loop, stopped, looping.
    juce::PropertySet settings;
    {
        SourcePlayer player;
        EXPECT_EQ (SourceBar::restoreSource (player, &settings), "");
        EXPECT_EQ (player.getKind(), SourcePlayer::Kind::demoLoop);
        EXPECT_FALSE (player.isPlaying());
        EXPECT_TRUE (player.isLooping());
    }

    // Someone who played the device's input before the source was a choice keeps it.
    {
        juce::PropertySet before;
        before.setValue ("shouldMuteInput", false);
        SourcePlayer player;
        EXPECT_EQ (SourceBar::restoreSource (player, &before), "");
        EXPECT_EQ (player.getKind(), SourcePlayer::Kind::deviceInput);
    }

    // A file chosen (its name in any script) is the source next time, in its folder.
    const auto chosen = rampFile (juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "bung \xe2\x80\x93 \xe2\x9c\x93.wav")), 4800, 2);
    {
        SourcePlayer player;
        EXPECT_EQ (SourceBar::openFile (player, &settings, chosen), "");
        player.setLooping (false);
        SourceBar::keepSource (player, &settings);
        EXPECT_NE (SourceBar::openFile (player, &settings, file ("missing.wav")), "");
        EXPECT_EQ (player.getFile(), chosen) << "a file that cannot be opened changes nothing";
    }
    EXPECT_EQ (juce::File (settings.getValue ("sourceFolder")), folder);
    {
        SourcePlayer player;
        EXPECT_EQ (SourceBar::restoreSource (player, &settings), "");
        EXPECT_EQ (player.getKind(), SourcePlayer::Kind::file);
        EXPECT_EQ (player.getFile(), chosen);
        EXPECT_FALSE (player.isLooping());
    }

    // Gone by the next start: said so, and the demo loop instead.
    ASSERT_TRUE (chosen.deleteFile());
    SourcePlayer player;
    const auto problem = SourceBar::restoreSource (player, &settings);
    EXPECT_TRUE (problem.contains ("not there") && problem.contains ("demo loop is the source instead")) << problem;
    EXPECT_EQ (player.getKind(), SourcePlayer::Kind::demoLoop);

    // A sidechain file comes back with its source, the demo loop too.
    const auto side = rampFile ("side.wav", 4800, 1);
    ASSERT_EQ (player.useSidechainFile (side), "");
    SourceBar::keepSource (player, &settings);
    SourcePlayer again;
    EXPECT_EQ (SourceBar::restoreSource (again, &settings), "");
    EXPECT_EQ (again.getKind(), SourcePlayer::Kind::demoLoop);
    EXPECT_EQ (again.getSidechainFile(), side);
}
