#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    struct Result
    {
        int exitCode;
        juce::String output;
    };

    Result runRender (const juce::StringArray& args)
    {
        juce::StringArray command { HUSH_RENDER_PATH };
        command.addArray (args);

        juce::ChildProcess process;
        if (! process.start (command))
            return { -1, "could not start" };

        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { (int) process.getExitCode(), output };
    }

    std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }

    juce::AudioBuffer<float> readAll (const juce::File& file)
    {
        auto reader = readWav (file);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        return audio;
    }

    struct RenderFixture : ::testing::Test
    {
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override
        {
            folder = folderName.getFile();
            folder.createDirectory();
        }

        void TearDown() override { folder.deleteRecursively(); }

        juce::File file (const char* name) const { return folder.getChildFile (name); }

        void writeSine (const juce::File& target, int channels, double rate, double seconds)
        {
            juce::AudioBuffer<float> audio (channels, (int) (rate * seconds));
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                target.createOutputStream().release(), rate, (unsigned int) channels, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
    };
}

TEST_F (RenderFixture, BuiltInSignalRendersToAStereoFile)
{
    const auto out = file ("demo.wav");
    const auto result = runRender ({ "--out", out.getFullPathName(), "--seconds", "2" });

    ASSERT_EQ (result.exitCode, 0) << result.output;
    auto reader = readWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 96000);

    const auto audio = readAll (out);
    EXPECT_GT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 0.01f);
    EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 1.5f);
}

TEST_F (RenderFixture, OutputKeepsTheInputsChannelsAndRate)
{
    const auto in = file ("mono.wav");
    const auto out = file ("out.wav");
    writeSine (in, 1, 44100.0, 0.5);

    const auto result = runRender ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(),
                                     "--set", "volume=-3.5", "--set", "tapefluttertype=2", "--block", "100" });

    ASSERT_EQ (result.exitCode, 0) << result.output;
    auto reader = readWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 22050);
}

TEST_F (RenderFixture, ListsEveryHostParameter)
{
    const auto result = runRender ({ "--list-params" });

    ASSERT_EQ (result.exitCode, 0) << result.output;
    auto lines = juce::StringArray::fromLines (result.output.trim());
    EXPECT_EQ (lines.size(), 21) << result.output;   // a header and twenty parameters

    for (const char* id : { "volume", "tapefluttertype", "warblespeedsync", "tonecontrol" })
        EXPECT_TRUE (result.output.contains (juce::String ("\n") + id + "\t")) << id;
}

TEST_F (RenderFixture, BadArgumentsFailWithOneLineAndLeaveNoFile)
{
    const auto notWav = file ("text.wav");
    notWav.replaceWithText ("not audio");

    const std::vector<juce::StringArray> cases {
        { "--frobnicate" },
        { "--set", "nosuchparameter=1" },
        { "--set", "volume=99" },
        { "--set", "volume" },
        { "--set", "volume=loud" },
        { "--in", file ("missing.wav").getFullPathName() },
        { "--in", notWav.getFullPathName() },
        { "--block", "0" },
        { "--bpm", "fast" },
        { "--state-in", file ("missing.state").getFullPathName() },
        { "--preset", file ("missing.preset").getFullPathName() },
        { "--preset", notWav.getFullPathName() },
        { "--seconds" },
    };

    const auto out = file ("never.wav");

    for (auto args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        args.addArray ({ "--out", out.getFullPathName() });
        const auto result = runRender (args);

        EXPECT_EQ (result.exitCode, 2);
        EXPECT_TRUE (result.output.startsWith ("hush-render: ")) << result.output;
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << result.output;
        EXPECT_FALSE (out.exists());
    }
}

TEST_F (RenderFixture, SavedStateReproducesTheSameSettings)
{
    const auto in = file ("in.wav");
    writeSine (in, 2, 48000.0, 0.5);

    const auto first = file ("first.wav");
    const auto second = file ("second.wav");
    const auto state = file ("settings.state");

    auto result = runRender ({ "--in", in.getFullPathName(), "--out", first.getFullPathName(), "--set", "warble=90",
                               "--set", "volume=-6", "--set", "width=150", "--state-out", state.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (state.existsAsFile());

    result = runRender ({ "--in", in.getFullPathName(), "--out", second.getFullPathName(), "--state-in", state.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto a = readAll (first);
    const auto b = readAll (second);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << ":" << i;
}
