/*
 * Runs hush-render as a separate process and checks what it leaves behind: the channels, rate and
 * length of the WAV it writes, the parameter list it prints, and the state it saves and reads
 * back. The tests also check how it refuses input. A refusal always takes one form here: exit code
 * 2, a single line starting with the tool's name, and no output file at the path given. Several
 * tests first make an input with writeSine, or a reference render, and then compare the result
 * sample by sample or by file size.
 */
#include "RenderToolSupport.h"
#include "support/NotUtf8Names.h"

using namespace hush::test;

TEST_F (RenderFixture, BuiltInSignalRendersToAStereoFile)
{
    const auto out = file ("demo.wav");
    // Without --in the built-in signal is rendered. 2 s at 48000 Hz gives 96000 frames, in two
    // channels.
    const auto result = runRender ({ "--out", out.getFullPathName(), "--seconds", "2" });

    ASSERT_EQ (result.exitCode, 0) << result.output;
    auto reader = readWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 96000);

    const auto audio = readAll (out);
    // An RMS above 0.01 shows the signal is not silent, and a peak below 1.5 shows it has not run
    // away.
    EXPECT_GT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 0.01f);
    EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 1.5f);
}

TEST_F (RenderFixture, OutputKeepsTheInputsChannelsAndRate)
{
    const auto in = file ("mono.wav");
    const auto out = file ("out.wav");
    writeSine (in, 1, 44100.0, 0.5);

    // writeSine made 0.5 s of mono at 44100 Hz, which is 22050 frames. The output must keep the
    // frame count, rate and channel count whatever the parameters are set to.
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

    // Each id must begin a line and be followed by a tab, so an id that only appears inside
    // another line's text does not match.
    for (const char* id : { "volume", "tapefluttertype", "warblespeedsync", "tonecontrol" })
        EXPECT_TRUE (result.output.contains (juce::String ("\n") + id + "\t")) << id;
}

TEST_F (RenderFixture, BadArgumentsFailWithOneLineAndLeaveNoFile)
{
    const auto notWav = file ("text.wav");
    notWav.replaceWithText ("not audio");

    // Every case is invalid on its own. Each one gets a valid --out added, so a file found at that
    // path shows the tool wrote before it refused.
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
        // Numbers are taken only as written out in full, and whole where only whole values exist.
        { "--set", "warble=--5" },
        { "--set", "warble=+-3" },
        { "--set", "warble=1.2.3" },
        { "--set", "warble=1e" },
        { "--set", "warble=50.5" },
        { "--set", "volume=1e1" },
        { "--set", "volume=inf" },
        { "--set", "volume=0x10" },
        { "--set", "tapefluttertype=1.5" },
        { "--set", "tapefluttertype=4" },
        { "--set", "tapefluttertype=wonky" },
        { "--set", "flutterspeedsync=1/2" },
        { "--set", "flutterspeedsync=0" },
        { "--set", "fluttertimemode=sync" },
        { "--set", "tonecontrol=2" },
        { "--block", "1.5" },
        { "--block", "64k" },
        { "--sample-rate", "44100.5" },
        { "--bpm", "12O" },
        // A second point or sign in a number that may have decimals.
        { "--seconds", "0.2.5" },
        { "--seconds", "..5" },
        { "--seconds", "." },
        { "--bpm", "120.5.1" },
        { "--bpm", "-+120" },
        { "--set", "volume=-1.5.2" },
        { "--state-in", file ("missing.state").getFullPathName() },
        { "--preset", file ("missing.preset").getFullPathName() },
        { "--preset", notWav.getFullPathName() },
        { "--seconds" },
        // An empty name is no file, whatever comes after it.
        { "--out", "" },
        { "--state-out", "" },
    };

    const auto out = file ("never.wav");

    // args is taken by value, so adding --out leaves the case list as it was.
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

TEST_F (RenderFixture, HelpAndTheParameterListFailWhenStandardOutputCannotTakeThem)
{
    if (! juce::File ("/dev/full").exists())
        GTEST_SKIP() << "no /dev/full here";

    // bash applies each redirection to the tool's standard output. The tool must notice that its
    // text could not be written, and refuse in one line that names the reason.
    const struct { const char* redirection; const char* reason; } cases[] {
        { "> /dev/full", "No space left on device" },
        // Closed, it is held open onto /dev/null, where the text would vanish without a word.
        { ">&-", "standard output is closed" },
    };

    for (const auto& c : cases)
        for (const char* option : { "--help", "--list-params" })
        {
            SCOPED_TRACE (juce::String (option) + " " + c.redirection);
            // $0 is the tool and $1 the option. The redirection follows unquoted, so bash acts on
            // it.
            const auto result = runShell (juce::String ("\"$0\" \"$1\" ") + c.redirection, { option });
            EXPECT_TRUE (isOneErrorLine (result)) << result.exitCode << ": " << result.output;
            EXPECT_TRUE (result.output.contains (c.reason)) << result.output;
        }
}

TEST (RenderToolSupport, ACommandThatPrintsNothingIsStillEndedAtItsLimit)
{
    // Waited for to its end instead, it would exit 0 and print nothing.
    const auto result = runCommand ({ "sleep", "30" }, 200);

    // -1 with "still running" marks a command stopped at its limit. 200 ms is far below sleep's 30
    // s.
    EXPECT_EQ (result.exitCode, -1);
    EXPECT_TRUE (result.output.startsWith ("still running")) << result.output;
}

TEST_F (RenderFixture, DecimalsWrittenInFullAreTakenAsWritten)
{
    // Each form means 0.05 s, which is 2400 frames at 48000 Hz. A leading point, a plus sign, and
    // extra leading or trailing zeros are all accepted.
    for (const char* seconds : { "0.05", ".05", "+0.050", "0000.05" })
    {
        SCOPED_TRACE (seconds);
        const auto out = file ("out.wav");
        const auto result = runRender ({ "--seconds", seconds, "--out", out.getFullPathName() });

        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (readWav (out)->lengthInSamples, 2400);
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

    // The second render gets only the state, so identical samples show that every --set was stored
    // and restored.
    result = runRender ({ "--in", in.getFullPathName(), "--out", second.getFullPathName(), "--state-in", state.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto a = readAll (first);
    const auto b = readAll (second);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // The comparison is exact, so the same input and settings must give the same samples bit for
    // bit.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << ":" << i;
}

TEST_F (RenderFixture, CraftedInputsAreRefusedOrRenderedNeverCrashOrHang)
{
    struct Case
    {
        const char* name;
        // Whether the fixture must render. When false, it must be refused in one line with no
        // output file left.
        bool renders;
    };

    // Each once crashed, hung, took a minute or tried to allocate gigabytes in a reader that trusted the header
    // or read metadata chunks. Those with intact audio render; the rest are refused in one line.
    const Case cases[] = {
        { "division-by-zero.wav", false },    { "billion-samples.wav", false }, { "rf64-eleven-gigabytes.wav", false },
        { "sampler-loops.wav", false },       { "no-channels.wav", false },     { "three-channels.wav", false },
        { "adpcm.wav", false },               { "no-format.wav", false },       { "ixml-broken-utf8.wav", true },
        { "ixml-instruction.wav", true },     { "list-past-the-end.wav", false },
        // A size of 2^63 bytes or more is negative as a signed size: read as running to the end of the file.
        { "rf64-size-past-int64.wav", true },
    };

    const auto out = file ("out.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A 20 s limit instead of 60 s, so a hang shows up as exit code -1 sooner.
        const auto result = runRender ({ "--in", fixture (c.name).getFullPathName(), "--out", out.getFullPathName() }, 20000);

        if (c.renders)
        {
            EXPECT_EQ (result.exitCode, 0) << result.output;
            EXPECT_TRUE (out.existsAsFile());
        }
        else
        {
            EXPECT_TRUE (isOneErrorLine (result)) << result.exitCode << ": " << result.output;
            EXPECT_FALSE (out.exists());
        }

        // Removed after each case, so the next case's existence checks start from nothing.
        out.deleteFile();
    }
}

TEST_F (RenderFixture, ATruncatedInputRendersWhatItHoldsAndSaysSo)
{
    const auto out = file ("out.wav");
    const auto result = runRender ({ "--in", fixture ("truncated.wav").getFullPathName(), "--out", out.getFullPathName() });

    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("warning")) << result.output;
    // The fixture's header claims 1000 frames but holds 300. The warning names both counts, and
    // the output has the 300.
    EXPECT_TRUE (result.output.contains ("300 frames read of the 1000")) << result.output;
    EXPECT_EQ (readWav (out)->lengthInSamples, 300);

    // A file whose data chunk holds nothing is no input at all.
    const auto empty = file ("empty.wav");
    // 0 seconds gives 0 frames: a well-formed WAV with an empty data chunk, which must still be
    // refused.
    writeSine (empty, 1, 48000.0, 0.0);
    const auto nothing = runRender ({ "--in", empty.getFullPathName(), "--out", file ("never.wav").getFullPathName() });
    EXPECT_TRUE (isOneErrorLine (nothing)) << nothing.output;
    EXPECT_FALSE (file ("never.wav").exists());
}

TEST_F (RenderFixture, ChoicesSwitchesAndNoteValuesTakeTheirTexts)
{
    const auto listed = runRender ({ "--list-params" });
    ASSERT_EQ (listed.exitCode, 0);

    // Choices are listed as index=text. The tapefluttertype line also shows its default, 1=Sway,
    // after the last tab.
    for (const char* expected : { "\ntapefluttertype\tTape Flutter Type\t0=Pristine,1=Sway,2=Wonky,3=Loose\t1=Sway",
                                  "\nfluttertimemode\t", "0=Time,1=Sync", "0=Off,1=On", "8=1/16", "22=4/1" })
        EXPECT_TRUE (listed.output.contains (expected)) << expected << "\n" << listed.output;

    const auto state = file ("texts.state");
    // Values given as texts (1/16T, Sync, Wonky, Off) and values given as indices (19, 1) must
    // both land on the stored numbers below.
    const auto result = runRender ({ "--seconds", "0.1", "--out", file ("out.wav").getFullPathName(), "--state-out", state.getFullPathName(),
                                     "--set", "flutterspeedsync=1/16T", "--set", "fluttertimemode=Sync", "--set", "tapefluttertype=Wonky",
                                     "--set", "tonecontrol=Off", "--set", "warblespeedsync=19", "--set", "instabilitytype=1" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // Example: the note value 1/16T is stored as 7, one below 1/16, which is listed as 8.
    EXPECT_EQ ((float) savedValue (state, "flutterspeedsync"), 7.0f);
    EXPECT_EQ ((float) savedValue (state, "fluttertimemode"), 1.0f);
    EXPECT_EQ ((float) savedValue (state, "tapefluttertype"), 2.0f);
    EXPECT_EQ ((float) savedValue (state, "tonecontrol"), 0.0f);
    EXPECT_EQ ((float) savedValue (state, "warblespeedsync"), 19.0f);
    EXPECT_EQ ((float) savedValue (state, "instabilitytype"), 1.0f);
}

TEST_F (RenderFixture, AStateThatIsNotOneIsRefused)
{
    const auto good = file ("good.state");
    ASSERT_EQ (runRender ({ "--seconds", "0.1", "--out", file ("first.wav").getFullPathName(), "--set", "warble=90",
                            "--state-out", good.getFullPathName() }).exitCode, 0);

    juce::MemoryBlock saved;
    ASSERT_TRUE (good.loadFileAsData (saved));

    const auto garbage = file ("garbage.state");
    garbage.replaceWithText ("this is not a state");
    const auto truncated = file ("truncated.state");
    // The first half of a valid state, with the rest cut off.
    truncated.replaceWithData (saved.getData(), saved.getSize() / 2);
    const auto foreign = file ("foreign.state");
    juce::MemoryOutputStream foreignBytes;
    // A tree that parses but has a root of another type, so it is not a state of this tool.
    juce::ValueTree ("SomethingElse").setProperty ("x", 1, nullptr).writeToStream (foreignBytes);
    foreign.replaceWithData (foreignBytes.getData(), foreignBytes.getDataSize());

    for (const auto& bad : { garbage, truncated, foreign, file ("empty.state") })
    {
        SCOPED_TRACE (bad.getFileName());
        // create() makes empty.state as an empty file and leaves the other three files as they
        // are.
        bad.create();
        const auto result = runRender ({ "--seconds", "0.1", "--state-in", bad.getFullPathName(), "--out", file ("never.wav").getFullPathName() });
        EXPECT_TRUE (isOneErrorLine (result)) << result.output;
        EXPECT_FALSE (file ("never.wav").exists());
    }
}

TEST_F (RenderFixture, AStateWhosePresetPathIsNotUtf8RendersAsWithAPlainPath)
{
    const auto in = file ("in.wav");
    writeSine (in, 2, 48000.0, 0.2);

    const auto saved = file ("saved.state");
    ASSERT_EQ (runRender ({ "--in", in.getFullPathName(), "--out", file ("first.wav").getFullPathName(), "--set", "warble=90",
                            "--set", "volume=-6", "--set", "width=150", "--state-out", saved.getFullPathName() }).exitCode, 0);

    juce::MemoryBlock block;
    ASSERT_TRUE (saved.loadFileAsData (block));
    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
    ASSERT_TRUE (tree.getChildWithName ("ZelkyProperties").isValid());

    // The saved state naming a preset in a folder that does not exist, the name given as bytes.
    auto stateNaming = [&] (const std::string& standIn, const std::string& name)
    {
        // Each call edits a copy, so the loaded tree keeps its original preset path for the next
        // name.
        auto copy = tree.createCopy();
        copy.getChildWithName ("ZelkyProperties").setProperty ("currentlySelectedPreset",
            folder.getChildFile ("presets").getFullPathName() + "/" + juce::String (standIn) + ".hushswaymachinepreset", nullptr);

        juce::MemoryOutputStream stream;
        copy.writeToStream (stream);
        // The name's raw bytes are put into the written stream, so a name that is not UTF-8
        // reaches the state unchanged. The tilde text is as long as the name it is swapped for.
        const auto bytes = withStandInReplaced (std::string (static_cast<const char*> (stream.getData()), stream.getDataSize()),
                                                standIn, name);
        EXPECT_FALSE (bytes.empty());

        const auto state = file ("named.state");
        EXPECT_TRUE (state.replaceWithData (bytes.data(), bytes.size()));
        return state;
    };

    auto render = [&] (const juce::File& state)
    {
        const auto out = file ("out.wav");
        const auto result = runRender ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--state-in", state.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        // When no file was made, an empty buffer is returned, so the checks below fail on its
        // size.
        return out.existsAsFile() ? readAll (out) : juce::AudioBuffer<float>();
    };

    // The reference render uses a plain-text preset path. No presets folder exists, so every name
    // should render alike.
    const auto plain = render (stateNaming ("Plain Tape", "Plain Tape"));
    ASSERT_GT (plain.getNumSamples(), 0);

    for (const auto& [what, name] : textsNotUtf8)
    {
        SCOPED_TRACE (what);
        const auto audio = render (stateNaming (std::string (name.size(), '~'), name));
        ASSERT_EQ (audio.getNumChannels(), plain.getNumChannels());
        ASSERT_EQ (audio.getNumSamples(), plain.getNumSamples());

        for (int ch = 0; ch < plain.getNumChannels(); ++ch)
            for (int i = 0; i < plain.getNumSamples(); ++i)
                ASSERT_EQ (audio.getSample (ch, i), plain.getSample (ch, i)) << ch << ":" << i;
    }
}

TEST_F (RenderFixture, OutputsThatCannotBeWrittenAreFoundBeforeRenderingAndLeaveNothing)
{
    const auto out = file ("out.wav");
    const auto missingFolder = file ("no such folder");

    // The state cannot be written: no audio file either.
    auto result = runRender ({ "--out", out.getFullPathName(), "--state-out", missingFolder.getChildFile ("s.state").getFullPathName() });
    // The state's missing folder is found before any audio is written, so out.wav stays absent.
    EXPECT_TRUE (isOneErrorLine (result)) << result.output;
    EXPECT_TRUE (result.output.contains ("No such file or directory")) << result.output;
    EXPECT_FALSE (out.exists());

    result = runRender ({ "--out", missingFolder.getChildFile ("out.wav").getFullPathName() });
    EXPECT_TRUE (isOneErrorLine (result)) << result.output;
    EXPECT_TRUE (result.output.contains ("No such file or directory")) << result.output;

    // A folder given as the output is refused, and nothing at all is made inside it.
    result = runRender ({ "--out", folder.getFullPathName() });
    EXPECT_TRUE (isOneErrorLine (result)) << result.output;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (RenderFixture, AFullDiskKeepsThePreviousFileAndFails)
{
    const auto reference = file ("reference.wav");
    ASSERT_EQ (runRender ({ "--seconds", "0.2", "--out", reference.getFullPathName() }).exitCode, 0);
    // The size of a complete 0.2 s render. Each limit below is placed at a chosen point in that
    // file.
    const auto fullSize = reference.getSize();
    reference.deleteFile();

    const auto out = file ("out.wav");
    out.replaceWithText ("the previous render");

    // The limits stop the file in its data, in its last few bytes (the final flush) and in the header.
    for (const auto limit : { fullSize / 2, fullSize - 10, fullSize - 1, (juce::int64) 20 })
    {
        SCOPED_TRACE (limit);
        // prlimit --fsize caps how large a file the tool may write, so writing past that size
        // fails.
        const auto result = runCommand ({ "prlimit", "--fsize=" + juce::String (limit), HUSH_RENDER_PATH,
                                          "--seconds", "0.2", "--out", out.getFullPathName() });

        EXPECT_TRUE (isOneErrorLine (result)) << result.exitCode << ": " << result.output;
        // The previous file survives each failed attempt. The count of 1 means out.wav alone, with
        // no partial file beside it.
        EXPECT_EQ (out.loadFileAsString(), "the previous render");
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing left beside it";
    }

    // Room for exactly the file: it is written.
    const auto result = runCommand ({ "prlimit", "--fsize=" + juce::String (fullSize), HUSH_RENDER_PATH,
                                      "--seconds", "0.2", "--out", out.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    // A limit equal to the full size must be enough, so the tool writes nothing beyond the
    // finished file.
    EXPECT_EQ (out.getSize(), fullSize);

    // A device that is always full, written straight through, says the same as a full disk.
    if (juce::File ("/dev/full").exists())
    {
        for (const auto& args : { juce::StringArray { "--out", "/dev/full" },
                                  juce::StringArray { "--out", file ("beside.wav").getFullPathName(), "--state-out", "/dev/full" } })
        {
            SCOPED_TRACE (args.joinIntoString (" "));
            auto command = args;
            command.addArray ({ "--seconds", "0.2" });
            const auto full = runRender (command);
            EXPECT_TRUE (isOneErrorLine (full)) << full.output;
            // Whether the audio or the state goes to /dev/full, the message ends with the path and
            // the system's reason. When the state fails, the audio file beside it is not kept
            // either.
            EXPECT_TRUE (full.output.trim().endsWith ("'/dev/full': No space left on device")) << full.output;
            EXPECT_FALSE (file ("beside.wav").exists());
        }
    }
}
