// The application's Export...: the same file as vozarezoza-render makes from the same input
// and state, byte for byte, in every format and depth it offers; a cancelled or failed
// export leaves no file behind and the old output as it was.

#include "app/DemoLoop.h"
#include "app/FileExport.h"
#include "cli/ParameterAssignment.h"
#include "cli/RenderCliFixture.h"
#include "processor/BitCrusherAudioProcessor.h"

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <thread>

// Makes the same render twice, once through the renderer's command line and once through
// FileExport, and compares the bytes of the two files. A patch is set on a processor of its own
// and taken from it as a state; that one block goes to the renderer as a preset file and to the
// export as it is. Some tests call render directly, others start the export and poll for its
// result; either way an empty string means success and any other text is the reason it failed.
// What an export leaves behind shows in the sorted file names of the test's folder.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    class AppExport : public test::RenderCli
    {
    protected:
        /** A patch that crushes, filters and follows, as the editor would have set it. */
        juce::MemoryBlock patchState()
        {
            std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
            // The cast to a reference throws for a processor of another class, so no null pointer
            // can get past here. The reference is good only while created lives, so the state has
            // to be taken before the function returns.
            auto& processor = dynamic_cast<BitCrusherAudioProcessor&> (*created);

            // Naming std::pair in the first entry gives the whole list its type, a pair of C
            // strings; the entries after it can then be plain braces.
            for (const auto& [id, value] : { std::pair { "bits", "5.5" }, { "Rate", "3" }, { "drywet", "0.8" },
                                             { "filter_active", "1" }, { "pre / post", "1" }, { "follow_bits", "-6" } })
            {
                EXPECT_EQ (ParameterAssignment::check (processor.parameters, { id, value }), "") << id;
                ParameterAssignment::apply (processor.parameters, { id, value });
            }

            return processor.getPresetState();
        }

        /** What the renderer makes of input with that state as its preset. */
        juce::MemoryBlock rendered (const juce::File& input, const juce::MemoryBlock& state, const juce::String& name,
                                    const juce::String& format)
        {
            const auto preset = file ("state.xml");
            EXPECT_TRUE (preset.replaceWithData (state.getData(), state.getSize()));
            const auto output = file (name);
            juce::StringArray arguments { "--preset", preset.getFullPathName() };

            // An empty format leaves the option out, so the renderer picks its own default.
            // formatNamed gives no value for the same empty name, which makes the "default.flac"
            // case compare default with default.
            if (format.isNotEmpty())
                arguments.addArray ({ "--format", format });

            arguments.addArray ({ input.getFullPathName(), output.getFullPathName() });
            const auto result = run (arguments);
            // A function that returns a value cannot use ASSERT, so a failed run is recorded and
            // the code goes on, with bytes left empty if there is no file to load.
            EXPECT_EQ (result.exitCode, 0) << result.output;
            juce::MemoryBlock bytes;
            output.loadFileAsData (bytes);
            return bytes;
        }

        juce::StringArray leftovers() const
        {
            juce::StringArray names;

            // The search includes hidden files but neither folders nor their contents, so a hidden
            // temporary file would show up too. It promises no order; sorting lets the tests
            // compare the names with one fixed string.
            for (const auto& entry : folder.findChildFiles (juce::File::findFiles, false))
                names.add (entry.getFileName());

            names.sort (true);
            return names;
        }

        static juce::String waitForResult (FileExport& exporter)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

            while (std::chrono::steady_clock::now() < deadline)
            {
                if (auto result = exporter.takeResult())
                    return *result;

                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            // The timeout needs a text of its own: an empty string would read as a successful
            // export.
            return "no result within 60 s";
        }
    };

    std::optional<RenderOptions::SampleFormat> formatNamed (const juce::String& name)
    {
        if (name == "float32") return RenderOptions::SampleFormat::float32;
        if (name == "int24")   return RenderOptions::SampleFormat::int24;
        if (name == "int16")   return RenderOptions::SampleFormat::int16;
        return std::nullopt;
    }
}

TEST_F (AppExport, EqualsTheRenderersFileByteForByteInEveryFormatAndDepth)
{
    const auto input = writeWav ("drums.wav", test::makeSine (220.0, 44100.0, 30000, 2, 0.6f), 44100.0, 24);
    const auto state = patchState();

    for (const auto& [name, format] : { std::pair { "out.wav", "float32" }, { "out.wav", "int24" }, { "out.wav", "int16" },
                                        { "out.aiff", "int24" }, { "out.aiff", "int16" }, { "out.flac", "int24" },
                                        { "out.flac", "int16" }, { "default.flac", "" } })
    {
        SCOPED_TRACE (juce::String (name) + " " + format);
        // The prefixes keep the two outputs apart in the one folder while the extension, which the
        // file format is told from, stays the same.
        const auto expected = rendered (input, state, juce::String ("renderer-") + name, format);
        // Two empty blocks would compare equal, so a render that produced nothing has to stop the
        // test here.
        ASSERT_GT (expected.getSize(), 1000u);

        const auto output = file (juce::String ("app-") + name);
        std::atomic<juce::int64> progress { 0 };
        EXPECT_EQ (FileExport::render (input, output, state, formatNamed (format), progress, nullptr), "");
        // Progress counts frames, not samples: the two channels of 30000 frames end at 30000, not
        // 60000.
        EXPECT_EQ (progress.load(), 30000);

        juce::MemoryBlock exported;
        ASSERT_TRUE (output.loadFileAsData (exported));
        EXPECT_TRUE (exported == expected) << "the export differs from the renderer's file";
    }
}

TEST_F (AppExport, TheDemoLoopExportsOnItsThreadLikeTheRenderersRenderOfIt)
{
    const auto loopFile = file ("demo.wav");
    const auto bytes = DemoLoop::asWav();
    ASSERT_TRUE (loopFile.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto state = patchState();
    const auto expected = rendered (loopFile, state, "renderer.wav", "int24");

    FileExport exporter;
    const auto output = file ("export.wav");
    // The source is either a file or the bytes of one: here the file is empty and the loop's WAV
    // is passed, while the cancel test passes a file and an empty block.
    ASSERT_EQ (exporter.start ({}, bytes, output, state, RenderOptions::SampleFormat::int24), "");
    EXPECT_EQ (waitForResult (exporter), "");
    EXPECT_DOUBLE_EQ (exporter.getProgress(), 1.0);

    juce::MemoryBlock exported;
    ASSERT_TRUE (output.loadFileAsData (exported));
    EXPECT_TRUE (exported == expected);
    EXPECT_EQ (leftovers().joinIntoString (" "), "demo.wav export.wav renderer.wav state.xml") << "the loop's temporary file is gone";
}

TEST_F (AppExport, AnOggVorbisFileExportsAsTheRendererRendersItsDecodedSamples)
{
    // The renderer reads no Ogg Vorbis, the app plays it: the export renders the decoded
    // samples, as the renderer does from a float WAV of them.
    const auto ogg = file ("take.ogg");
    {
        // The inner scope destroys the writer, which finishes the Ogg stream and closes the file,
        // before the reader below opens it.
        juce::OggVorbisAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (ogg.createOutputStream().release(), 44100.0, 2, 16, {}, 5));
        ASSERT_NE (writer, nullptr);
        const auto sine = test::makeSine (330.0, 44100.0, 44100, 2, 0.5f);
        writer->writeFromAudioSampleBuffer (sine, 0, sine.getNumSamples());
    }

    std::unique_ptr<juce::AudioFormatReader> reader (juce::OggVorbisAudioFormat().createReaderFor (ogg.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> decoded ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true);
    // Written at 32 bits because a shallower depth would round the decoded samples, and the
    // renderer would then start from other values than the export does.
    const auto wav = writeWav ("decoded.wav", decoded, 44100.0, 32);
    const auto state = patchState();
    const auto expected = rendered (wav, state, "renderer.flac", "int24");

    std::atomic<juce::int64> progress { 0 };
    const auto output = file ("export.flac");
    EXPECT_EQ (FileExport::render (ogg, output, state, RenderOptions::SampleFormat::int24, progress, nullptr), "");
    juce::MemoryBlock exported;
    ASSERT_TRUE (output.loadFileAsData (exported));
    EXPECT_TRUE (exported == expected);
    EXPECT_EQ (leftovers().joinIntoString (" "), "decoded.wav export.flac renderer.flac state.xml take.ogg") << "the decoded file is gone";
}

TEST_F (AppExport, ACancelledExportLeavesNothingAndTheOldFileAsItWas)
{
    // Long enough that it is still running when cancelled.
    const auto input = writeWav ("long.wav", test::makeSine (220.0, 48000.0, 48000 * 120, 2, 0.5f), 48000.0);
    const auto output = file ("kept.wav");
    ASSERT_TRUE (output.replaceWithText ("an earlier export"));

    FileExport exporter;
    ASSERT_EQ (exporter.start (input, {}, output, patchState(), std::nullopt), "");
    // The refused start must not disturb the running export: the result awaited below is still the
    // first one's, and second.wav must not be among the files at the end.
    EXPECT_EQ (exporter.start (input, {}, file ("second.wav"), patchState(), std::nullopt), "an export is running already");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    // Cancelling before the first progress would only test an export that had not begun to render.
    // The deadline keeps a stuck export from hanging the test.
    while (exporter.getProgress() == 0.0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    ASSERT_GT (exporter.getProgress(), 0.0);
    exporter.cancel();
    EXPECT_EQ (waitForResult (exporter), "cancelled");
    // Progress below one shows that the export stopped midway and had not simply finished before
    // the cancel arrived.
    EXPECT_LT (exporter.getProgress(), 1.0);
    EXPECT_EQ (output.loadFileAsString(), "an earlier export");
    EXPECT_EQ (leftovers().joinIntoString (" "), "kept.wav long.wav");
}

TEST_F (AppExport, FailuresSayWhyAndLeaveNothingBehind)
{
    const auto input = writeWav ("in.wav", test::makeSine (220.0, 48000.0, 48000 * 4, 2, 0.5f), 48000.0);
    const auto state = patchState();
    std::atomic<juce::int64> progress { 0 };

    EXPECT_TRUE (FileExport::render (file ("gone.wav"), file ("a.wav"), state, std::nullopt, progress, nullptr).contains ("no such file"));
    EXPECT_TRUE (FileExport::render (input, file ("no/such/folder/a.wav"), state, std::nullopt, progress, nullptr).contains ("cannot write to folder"));
    EXPECT_TRUE (FileExport::render (input, file ("a.mp3"), state, std::nullopt, progress, nullptr).contains ("cannot tell the format"));
    EXPECT_TRUE (FileExport::render (input, file ("a.flac"), state, RenderOptions::SampleFormat::float32, progress, nullptr)
                     .contains ("float samples cannot be stored"));
    EXPECT_TRUE (FileExport::render (input, input, state, std::nullopt, progress, nullptr).contains ("its own source"));

    // A full disk, as the file-size limit makes one: writes fail past 200 kB.
    const auto existing = file ("full.wav");
    ASSERT_TRUE (existing.replaceWithText ("kept"));
    rlimit before {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &before), 0);
    // By default this signal ends the process when a write passes the limit; ignored, the write
    // fails with an error that the export can report.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    // The input has 4 * 48000 * 2 = 384000 samples, so even at two bytes each the output needs
    // 768000 bytes, well past the 204800 allowed. Only the soft limit is lowered, since a process
    // without privileges could not raise the hard one again.
    limited.rlim_cur = 200 * 1024;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);
    const auto problem = FileExport::render (input, existing, state, std::nullopt, progress, nullptr);
    // The limit holds for the whole process, so it is lifted before anything is checked: an ASSERT
    // that failed in between would return and leave later tests unable to write larger files.
    setrlimit (RLIMIT_FSIZE, &before);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_TRUE (problem.contains ("disk full")) << problem;
    EXPECT_EQ (existing.loadFileAsString(), "kept");
    EXPECT_EQ (leftovers().joinIntoString (" "), "full.wav in.wav");
}
