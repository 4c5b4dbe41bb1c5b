// Where hush-render's files end up: paths resolved by the system (links, "..", "."), descriptors the shell hands
// over (/dev/stdout, /dev/fd/N) or closes, and other processes' descriptors, which it refuses.

#include "RenderToolSupport.h"
#include "platform/ScopedDescriptor.h"

#include <cstring>
#include <fcntl.h>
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
        { "open to read and write", "\"$0\" \"$@\" --out /dev/fd/3 3<> r", audio },
        // As a program captures output into a temporary file it has already removed (a memfd is the same).
        { "a file with no name", "exec 3<> gone; rm gone; \"$0\" \"$@\" --out /dev/stdout >&3 && cat /dev/fd/3 > r", audio },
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

    // The output is the last argument of each, so that the error names it. A descriptor the tool was not given
    // (one it opens itself takes the free number), and a path that goes on past a descriptor's file, name none.
    const Case cases[] = {
        { "open only for reading", "\"$0\" --seconds 0.1 --out /dev/stdin < kept", "it is open only for reading" },
        { "the state open only for reading", "\"$0\" --seconds 0.1 --out a.wav --state-out /dev/fd/3 3< kept", "it is open only for reading" },
        { "a folder", "\"$0\" --seconds 0.1 --out /dev/fd/3 3< .", "it is a folder" },
        { "never open", "\"$0\" --seconds 0.1 --out a.wav --state-out /dev/fd/3 3>&-", "Bad file descriptor" },
        { "standard output closed", "\"$0\" --seconds 0.1 --out /dev/stdout >&-", "Bad file descriptor" },
        { "past a descriptor's file", "\"$0\" --seconds 0.1 --out /dev/fd/1/x >> kept", "Not a directory" },
        { "past standard output", "\"$0\" --seconds 0.1 --out /dev/stdout/x >> kept", "Not a directory" },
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

    // One output would replace the very file the other goes into, whichever of the two it is.
    for (const char* script : { "\"$0\" --seconds 0.1 --out /dev/stdout --state-out kept >> kept",
                                "\"$0\" --seconds 0.1 --out kept --state-out /dev/stdout >> kept" })
    {
        SCOPED_TRACE (script);
        const auto result = runIn (folder, script, {});
        EXPECT_TRUE (isOneErrorLine (result)) << result.output;
        EXPECT_TRUE (result.output.contains ("name the same file")) << result.output;
        EXPECT_EQ (file ("kept").loadFileAsString(), "keep me");
    }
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

TEST_F (RenderFixture, ALinkWhoseNameIsANumberIsAnOrdinaryLink)
{
    const auto reference = file ("reference.wav");
    ASSERT_EQ (runRender ({ "--seconds", "0.1", "--out", reference.getFullPathName() }).exitCode, 0);

    // Numbers as a descriptor folder's entries are named, and one larger than any descriptor.
    const auto links = file ("d");
    links.createDirectory();
    ASSERT_EQ (::symlink ("../o.wav", links.getChildFile ("1").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../p.wav", links.getChildFile ("9999999999").getFullPathName().toRawUTF8()), 0);

    for (const char* name : { "1", "9999999999" })
    {
        SCOPED_TRACE (name);
        const auto result = runIn (folder, "\"$0\" --seconds 0.1 --out \"d/$1\" > stdout.bin", { name });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (file ("stdout.bin").getSize(), 0) << "written to standard output";
    }

    EXPECT_EQ (bytesOf (file ("o.wav")), bytesOf (reference));
    EXPECT_EQ (bytesOf (file ("p.wav")), bytesOf (reference));
}

TEST_F (RenderFixture, AnotherProcesssDescriptorIsRefusedByAnyRoute)
{
    // A process holding a file open for appending, one open to read and write that it removed, and one open
    // only for reading; their names say what each holds, so that a render that followed a link's text would make
    // "gone.wav (deleted)" beside them.
    for (const char* name : { "appended.wav", "gone.wav", "read.wav" })
        file (name).replaceWithText ("kept");

    const ZelkAudio::ScopedDescriptor appended (::open (file ("appended.wav").getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC));
    const ZelkAudio::ScopedDescriptor gone (::open (file ("gone.wav").getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC));
    const ZelkAudio::ScopedDescriptor read (::open (file ("read.wav").getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC));
    file ("gone.wav").deleteFile();

    RawChildProcess::Setup holding { { "sleep", "120" } };
    holding.descriptors = { { 3, appended.fd }, { 4, gone.fd }, { 5, read.fd } };
    RawChildProcess holder (holding);
    ASSERT_TRUE (holder.started());
    const auto process = juce::String (holder.processId());
    ASSERT_TRUE (waitUntil ([&] { return juce::File ("/proc/" + process + "/fd/5").exists(); }, 10000));

    // Links of the user's to the folder and to an entry, and ".." through the process's own folders.
    ASSERT_EQ (::symlink (("/proc/" + process + "/fd").toRawUTF8(), file ("their-fd").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (("/proc/" + process + "/fd/4").toRawUTF8(), file ("their-4").getFullPathName().toRawUTF8()), 0);
    const auto before = namesIn (folder);

    const juce::String proc = "/proc/" + process;
    const juce::String cases[] = {
        proc + "/fd/3", proc + "/fd/4", proc + "/fd/5", proc + "/task/" + process + "/fd/3",
        proc + "/fd/../task/" + process + "/fd/4", proc + "/task/../fd/4", file ("their-fd/4").getFullPathName(),
        file ("their-4").getFullPathName(),
    };

    for (const auto& target : cases)
    {
        for (const char* option : { "--out", "--state-out" })
        {
            SCOPED_TRACE (target + " as " + option);
            // Refused before the hour of audio is even made.
            juce::StringArray args { "--seconds", "3600", "--out", file ("out.wav").getFullPathName() };
            args.addArray ({ option, target });
            const auto result = runRender (args, 30000);

            EXPECT_TRUE (isOneErrorLine (result)) << result.output;
            EXPECT_TRUE (result.output.contains ("another process's descriptor")) << result.output;
        }
    }

    EXPECT_EQ (namesIn (folder), before) << namesIn (folder).joinIntoString (" ");
    EXPECT_EQ (file ("appended.wav").loadFileAsString(), "kept");
    EXPECT_EQ (file ("read.wav").loadFileAsString(), "kept");
    EXPECT_EQ (juce::File ("/proc/" + process + "/fd/4").loadFileAsString(), "kept");
}

TEST_F (RenderFixture, ARenderStartedWithItsStandardDescriptorsClosedWritesTheSameBytes)
{
    // Long enough that the render reports its progress, which must go nowhere near the file.
    const auto reference = file ("reference.wav");
    ASSERT_EQ (runRender ({ "--seconds", "2", "--out", reference.getFullPathName() }).exitCode, 0);

    const struct
    {
        const char* what;
        const char* script;
    } cases[] = {
        { "to a file", "\"$0\" --seconds 2 --out r <&- >&- 2>&-" },
        { "to a descriptor", "\"$0\" --seconds 2 --out /dev/fd/5 5> r <&- >&- 2>&-" },
        { "to a link", "ln -s r link.wav && \"$0\" --seconds 2 --out link.wav <&- >&- 2>&-" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = runIn (folder, c.script, {});
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (bytesOf (file ("r")) == bytesOf (reference)) << bytesOf (file ("r")).getSize() << " bytes";
        file ("r").deleteFile();
        file ("link.wav").deleteFile();
    }

    EXPECT_EQ (namesIn (folder), juce::StringArray ({ "reference.wav" })) << namesIn (folder).joinIntoString (" ");
}
