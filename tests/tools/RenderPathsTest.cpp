// Where hush-render's files end up: paths resolved by the system (links, "..", "."), descriptors the shell hands
// over (/dev/stdout, /dev/fd/N), and the mode, group and owner of a file it replaces.

#include "RenderToolSupport.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace hush::test;

namespace
{
    juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> parts)
    {
        juce::MemoryBlock block;
        for (const auto& part : parts)
            block.append (part.getData(), part.getSize());
        return block;
    }

    juce::MemoryBlock text (const char* t) { return { t, std::strlen (t) }; }

    // Runs a bash command line in folder, with hush-render as $0 and the arguments as "$@".
    Result runIn (const juce::File& folder, const juce::String& script, const juce::StringArray& arguments)
    {
        juce::StringArray all { folder.getFullPathName() };
        all.addArray (arguments);
        return runShell ("cd \"$1\" && shift && " + script, all);
    }
}

TEST_F (RenderFixture, AnOutputNamingAGivenDescriptorIsWrittenIntoItWhereItStands)
{
    const juce::StringArray render { "--seconds", "0.1", "--set", "warble=80" };
    auto args = render;
    args.addArray ({ "--out", file ("reference.wav").getFullPathName(), "--state-out", file ("reference.state").getFullPathName() });
    ASSERT_EQ (runRender (args).exitCode, 0);
    const auto audio = bytesOf (file ("reference.wav")), state = bytesOf (file ("reference.state"));

    struct Case
    {
        const char* what;
        const char* script;   // writes the file "r"
        juce::MemoryBlock expected;
    };

    // Appending (where nothing can go back to finish the header), at an offset after what the shell wrote and
    // before what it writes next, every name of a descriptor, and the state.
    const Case cases[] = {
        { "appended", "echo keep > r; \"$0\" \"$@\" --out /dev/stdout >> r", joined ({ text ("keep\n"), audio }) },
        { "between other output", "{ echo before; \"$0\" \"$@\" --out /dev/stdout; echo after; } > r",
          joined ({ text ("before\n"), audio, text ("after\n") }) },
        { "/dev/fd/N", "\"$0\" \"$@\" --out /dev/fd/3 3> r", audio },
        { "/proc/self/fd/N", "\"$0\" \"$@\" --out /proc/self/fd/3 3> r", audio },
        { "its own process number", "exec 3> r; exec \"$0\" \"$@\" --out /proc/$$/fd/3", audio },
        { "a link to /dev/stdout", "ln -s /dev/stdout link.wav && \"$0\" \"$@\" --out link.wav > r", audio },
        { "the state", "\"$0\" \"$@\" --out a.wav --state-out /dev/fd/4 4> r", state },
        { "both into one", "\"$0\" \"$@\" --out /dev/stdout --state-out /dev/stdout > r", joined ({ audio, state }) },
    };

    const auto before = namesIn (folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = runIn (folder, c.script, render);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (bytesOf (file ("r")) == c.expected) << bytesOf (file ("r")).getSize() << " bytes, not " << c.expected.getSize();

        // Nothing was put in place of the descriptor's file, and nothing is left beside it.
        EXPECT_EQ (statusOf (file ("r")).st_nlink, 1u);
        file ("r").deleteFile();
        file ("a.wav").deleteFile();
        file ("link.wav").deleteFile();
        EXPECT_EQ (namesIn (folder), before) << namesIn (folder).joinIntoString (" ");
    }
}

TEST_F (RenderFixture, ADescriptorThatCannotTakeTheRenderIsRefusedAndKept)
{
    file ("kept").replaceWithText ("keep me");

    struct Case
    {
        const char* what;
        const char* script;
        const char* reason;
    };

    // The output is the last argument of each, so that the error names it.
    const Case cases[] = {
        { "open only for reading", "\"$0\" --seconds 0.1 --out /dev/stdin < kept", "it is open only for reading" },
        { "the state open only for reading", "\"$0\" --seconds 0.1 --out a.wav --state-out /dev/fd/3 3< kept", "it is open only for reading" },
        { "a deleted file", "exec 3> gone; rm gone; \"$0\" --seconds 0.1 --out /proc/self/fd/3", "it names a deleted file" },
        { "a folder", "\"$0\" --seconds 0.1 --out /dev/fd/3 3< .", "it is a folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = runIn (folder, c.script, {});
        EXPECT_TRUE (isOneErrorLine (result)) << result.output;
        EXPECT_TRUE (result.output.trim().endsWith (juce::String ("': ") + c.reason)) << result.output;
        EXPECT_EQ (file ("kept").loadFileAsString(), "keep me");
        EXPECT_EQ (namesIn (folder), juce::StringArray ({ "kept" })) << namesIn (folder).joinIntoString (" ");
    }

    // The state would replace the very file the audio goes into.
    const auto result = runIn (folder, "\"$0\" --seconds 0.1 --out /dev/stdout --state-out kept >> kept", {});
    EXPECT_TRUE (isOneErrorLine (result)) << result.output;
    EXPECT_TRUE (result.output.contains ("name the same file")) << result.output;
    EXPECT_EQ (file ("kept").loadFileAsString(), "keep me");
}

TEST_F (RenderFixture, PathsGoWhereTheSystemResolvesThem)
{
    // here/sub is a link to ../other/deep, so here/sub/.. is other, not here.
    const auto here = file ("here"), other = file ("other");
    other.getChildFile ("deep").createDirectory();
    here.createDirectory();
    ASSERT_EQ (::symlink ("../other/deep", here.getChildFile ("sub").getFullPathName().toRawUTF8()), 0);

    // Each input in other differs from its namesake in here: stereo against mono audio, a state and a preset
    // that set warble to 70 against 20.
    writeSine (other.getChildFile ("in.wav"), 2, 48000.0, 0.1);
    writeSine (here.getChildFile ("in.wav"), 1, 48000.0, 0.1);

    for (const auto& [folderOf, warble] : { std::pair { other, "70" }, std::pair { here, "20" } })
    {
        ASSERT_EQ (runRender ({ "--seconds", "0.1", "--out", folderOf.getChildFile ("x.wav").getFullPathName(), "--set",
                                juce::String ("warble=") + warble, "--state-out", folderOf.getChildFile ("s.state").getFullPathName() }).exitCode, 0);
        folderOf.getChildFile ("x.wav").deleteFile();
        folderOf.getChildFile ("p.hushswaymachinepreset")
            .replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS>\n  <PARAM id=\"warble\" value=\"")
                              + warble + ".0\"/>\n</PARAMS>\n");
    }

    here.getChildFile ("n.wav").replaceWithText ("not to be replaced");
    here.getChildFile ("n.state").replaceWithText ("not to be replaced");

    struct Case
    {
        juce::StringArray args;
        int channels;
        float warble;
    };

    // ".." after the link, "." parts and doubled slashes, for each kind of file named.
    const Case cases[] = {
        { { "--in", "sub/../in.wav", "--out", "sub/../n.wav", "--state-out", "sub/../n.state", "--set", "warble=40" }, 2, 40.0f },
        { { "--in", ".//sub/./../in.wav", "--out", "./sub//..//./n.wav", "--state-out", "sub/.././n.state", "--set", "warble=30" }, 2, 30.0f },
        { { "--state-in", "sub/../s.state", "--out", "sub/../n.wav", "--state-out", "sub/../n.state" }, 2, 70.0f },
        { { "--preset", "sub/../p.hushswaymachinepreset", "--out", "sub/../n.wav", "--state-out", "sub/../n.state" }, 2, 70.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        auto args = c.args;
        args.addArray ({ "--seconds", "0.1" });
        const auto result = runIn (here, "\"$0\" \"$@\"", args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        // Messages show the path as it was given.
        EXPECT_TRUE (result.output.contains ("wrote " + args[args.indexOf ("--out") + 1] + " (")) << result.output;

        EXPECT_EQ (readWav (other.getChildFile ("n.wav"))->numChannels, (unsigned int) c.channels);
        EXPECT_EQ ((float) savedValue (other.getChildFile ("n.state"), "warble"), c.warble);
        EXPECT_EQ (here.getChildFile ("n.wav").loadFileAsString(), "not to be replaced");
        EXPECT_EQ (here.getChildFile ("n.state").loadFileAsString(), "not to be replaced");
    }
}

TEST_F (RenderFixture, AReplacedFileKeepsItsModeGroupAndOwner)
{
    const bool root = ::geteuid() == 0;
    const auto mask = ::umask (0);
    ::umask (mask);

    struct Case
    {
        const char* name;
        mode_t mode;   // 0: a new file
    };

    const Case cases[] = { { "private", 0600 }, { "group-readable", 0640 }, { "group-writable", 0664 }, { "new", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto audio = file ((juce::String (c.name) + ".wav").toRawUTF8()), state = file ((juce::String (c.name) + ".state").toRawUTF8());

        for (const auto& target : { audio, state })
        {
            if (c.mode == 0)
                continue;

            target.replaceWithText ("the previous version");
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.mode), 0);

            // Given away to nobody, which only root can do; a replacement must not take the file back.
            if (root)
                ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }

        const auto result = runRender ({ "--seconds", "0.1", "--out", audio.getFullPathName(), "--state-out", state.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        for (const auto& target : { audio, state })
        {
            const auto info = statusOf (target);
            EXPECT_NE (target.loadFileAsString(), "the previous version");
            EXPECT_EQ (info.st_mode & 07777, c.mode != 0 ? c.mode : (0666 & ~mask)) << target.getFileName();

            if (root && c.mode != 0)
            {
                EXPECT_EQ (info.st_uid, 65534u) << target.getFileName();
                EXPECT_EQ (info.st_gid, 65534u) << target.getFileName();
            }
        }
    }
}
