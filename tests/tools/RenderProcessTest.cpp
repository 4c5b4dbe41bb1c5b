// hush-render as a process: what a signal, a stop or a display does to a render, and what the render leaves behind.

#include "RenderToolSupport.h"
#include "support/ChildProgram.h"
#include "support/RawChildProcess.h"
#include "platform/OutsideText.h"

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using namespace hush::test;

namespace
{
    // A short input drawn out with silence and rendered a sample at a time: the outputs are opened at once and the
    // render then runs for about a second (several under the sanitizers).
    RawChildProcess::Setup longRender (const juce::File& in, const juce::File& out, const juce::File& state,
                                       std::vector<std::string> before = {})
    {
        before.insert (before.end(), { HUSH_RENDER_PATH, "--in", in.getFullPathName().toStdString(), "--seconds", "30", "--block", "1",
                                       "--out", out.getFullPathName().toStdString(),
                                       "--state-out", state.getFullPathName().toStdString() });
        return { before };
    }

    int temporariesIn (const juce::File& folder) { return folder.getNumberOfChildFiles (juce::File::findFiles, ".*.part"); }

    // How many files a process holds a lock on, as the system's table of locks tells: a lock taken here to find out
    // would stand in the process's way.
    int locksHeldBy (pid_t process)
    {
        std::ifstream table ("/proc/locks");
        const auto owner = " " + std::to_string (process) + " ";
        int held = 0;

        for (std::string line; std::getline (table, line);)
            held += line.find ("FLOCK") != std::string::npos && line.find (owner) != std::string::npos ? 1 : 0;

        return held;
    }

    void makeOld (const juce::File& file, std::chrono::hours age)
    {
        const auto then = std::chrono::system_clock::now() - age;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds> (then.time_since_epoch()).count();
        const struct timespec times[2] = { { (time_t) seconds, 0 }, { (time_t) seconds, 0 } };
        ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
}

TEST_F (RenderFixture, AnInterruptedRenderLeavesNothingBehindAndEndsByItsSignal)
{
    const auto out = file ("out.wav");
    const auto state = file ("out.state");
    const auto in = file ("in.wav");
    writeSine (in, 2, 48000.0, 0.1);

    // Every kind of signal whose default action ends the process: from a terminal, a reader gone, timers and
    // resource limits, the user's own signals, a crash, and a real-time one.
    std::vector<int> signals { SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
                               SIGPROF, SIGABRT, SIGRTMIN + 2 };
   #if ! defined(__SANITIZE_ADDRESS__)
    signals.push_back (SIGSEGV);   // the address sanitizer keeps its own handler for it
   #endif

    for (const auto signal : signals)
    {
        SCOPED_TRACE (strsignal (signal));
        out.replaceWithText ("the previous render");
        state.deleteFile();

        // A short input drawn out with silence and rendered a sample at a time: the outputs are opened at once and
        // the render then runs for seconds, so it is still running when the signal comes. No core file for the
        // signals that dump one.
        hush::test::RawChildProcess render ({ { "/usr/bin/prlimit", "--core=0", HUSH_RENDER_PATH,
                                                "--in", in.getFullPathName().toStdString(), "--seconds", "120", "--block", "1",
                                                "--out", out.getFullPathName().toStdString(),
                                                "--state-out", state.getFullPathName().toStdString() } });
        ASSERT_TRUE (render.started());

        ASSERT_TRUE (waitUntil ([&] { return folder.getNumberOfChildFiles (juce::File::findFiles, ".*.part") == 2; }, 30000))
            << namesIn (folder).joinIntoString (" ");

        render.sendSignal (signal);
        const auto& ending = render.waitForEnd (std::chrono::seconds (30));
        ASSERT_TRUE (ending.finished) << "still running";
        EXPECT_EQ (ending.signal, signal) << "exit code " << ending.exitCode << ": " << ending.output;

        EXPECT_EQ (namesIn (folder), juce::StringArray ({ "in.wav", "out.wav" })) << namesIn (folder).joinIntoString (" ");
        EXPECT_EQ (out.loadFileAsString(), "the previous render");
    }
}

TEST_F (RenderFixture, AWriterRemovesOnlyItsOwnTemporariesADayOld)
{
    const auto subfolder = file ("other");
    subfolder.createDirectory();

    enum Kind { plainFile, folderOfThatName, link, secondName, someoneElses };

    struct Case
    {
        const char* name;
        Kind kind;
        int hoursOld;
        bool removed;
    };

    // Left by a run killed two days ago: removed. Everything else is kept: a fresh one (a run still writing),
    // other names (another program's, a different mark, the wrong number of digits), and what this tool never
    // makes in that folder (a folder, a link, a file with a second name, someone else's, one in another folder).
    const Case cases[] = {
        { ".song.wav.hush-render-0123abcd.part", plainFile, 48, true },
        { ".settings.state.hush-render-ffffffff.part", plainFile, 25, true },
        { ".fresh.wav.hush-render-89abcdef.part", plainFile, 23, false },
        { ".song.wav.0123abcd.part", plainFile, 48, false },
        { "song.wav.hush-render-0123abcd.part", plainFile, 48, false },
        { ".hush-render-0123abcd.part", plainFile, 48, false },
        { ".song.wav.hush-render-0123ABCD.part", plainFile, 48, false },
        { ".song.wav.hush-render-0123abc.part", plainFile, 48, false },
        { ".song.wav.hush-render-0123abcd.part.kept", plainFile, 48, false },
        { ".song.wav.hush-render-0123abcd.parts", plainFile, 48, false },
        { ".folder.wav.hush-render-0123abcd.part", folderOfThatName, 48, false },
        { ".link.wav.hush-render-0123abcd.part", link, 48, false },
        { ".hard.wav.hush-render-0123abcd.part", secondName, 48, false },
        { ".theirs.wav.hush-render-0123abcd.part", someoneElses, 48, false },
        { "other/.song.wav.hush-render-0123abcd.part", plainFile, 48, false },
    };

    juce::StringArray expected { "other", "out.wav" };
    const auto now = std::chrono::system_clock::now();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = file (c.name).getFullPathName().toStdString();

        if (c.kind == folderOfThatName)
            ASSERT_EQ (::mkdir (path.c_str(), 0755), 0);
        else if (c.kind == link)
            ASSERT_EQ (::symlink ("out.wav", path.c_str()), 0);
        else
            ASSERT_TRUE (file (c.name).replaceWithText ("left behind"));

        if (c.kind == secondName)
        {
            ASSERT_EQ (::link (path.c_str(), file ("hard copy").getFullPathName().toRawUTF8()), 0);
            expected.add ("hard copy");
        }

        if (c.kind == someoneElses && ::lchown (path.c_str(), 65534, 65534) != 0)
        {
            std::cerr << "no case of someone else's file: ownership cannot be given away here\n";
            ::unlink (path.c_str());
            continue;
        }

        const auto seconds = std::chrono::duration_cast<std::chrono::seconds> ((now - std::chrono::hours (c.hoursOld)).time_since_epoch()).count();
        const struct timespec times[2] = { { (time_t) seconds, 0 }, { (time_t) seconds, 0 } };
        ASSERT_EQ (::utimensat (AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

        if (! c.removed && ! juce::String (c.name).startsWith ("other/"))
            expected.add (c.name);
    }

    const auto result = runRender ({ "--seconds", "0.1", "--out", file ("out.wav").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    expected.sort (false);
    EXPECT_EQ (namesIn (folder), expected) << namesIn (folder).joinIntoString (" ");
    EXPECT_EQ (namesIn (subfolder), juce::StringArray ({ ".song.wav.hush-render-0123abcd.part" }));
}


TEST_F (RenderFixture, ALongNamesTemporaryFitsTheFolderIsPrivateAndIsCleanedUp)
{
    const auto in = file ("in.wav");
    writeSine (in, 2, 48000.0, 0.1);

    // 253 bytes, mostly of two-byte characters: its temporary can take only part of the name, which the name's
    // limit would cut inside a character.
    const auto out = file (("x" + juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 124) + ".wav").toRawUTF8());
    ASSERT_EQ (std::strlen (out.getFileName().toRawUTF8()), 253u);
    // (JUCE's own replaceWithText writes a temporary of a longer name, which cannot be made here.)
    {
        std::ofstream previous (out.getFullPathName().toStdString());
        previous << "the previous render";
    }
    ASSERT_EQ (::chmod (out.getFullPathName().toRawUTF8(), 0600), 0);
    const auto longest = (size_t) ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);

    RawChildProcess killed (longRender (in, out, file ("out.state")));
    ASSERT_TRUE (killed.started());
    ASSERT_TRUE (waitUntil ([&] { return temporariesIn (folder) == 2 && locksHeldBy (killed.processId()) == 2; }, 30000))
        << namesIn (folder).joinIntoString (" ") << "\n" << killed.waitForEnd (std::chrono::seconds (1)).output;

    // Read by the system's own listing: a name that is not UTF-8 would be no juce::String.
    const auto temporaries = [this]
    {
        std::vector<std::string> names;
        struct Closer { void operator() (DIR* listing) const { ::closedir (listing); } };
        const std::unique_ptr<DIR, Closer> listing (::opendir (folder.getFullPathName().toRawUTF8()));

        while (const auto* entry = ::readdir (listing.get()))
            if (const std::string_view name (entry->d_name); name.size() > 5 && name.substr (name.size() - 5) == ".part")
                names.emplace_back (name);

        return names;
    };

    for (const auto& name : temporaries())
    {
        SCOPED_TRACE (ZelkAudio::OutsideText::escapedBytes (name));
        EXPECT_LE (name.size(), longest);
        EXPECT_TRUE (ZelkAudio::OutsideText::textFromUtf8 (name.data(), name.size()).has_value()) << "not UTF-8";

        // What will replace a private file is no more open while it is written.
        struct stat info {};
        ASSERT_EQ (::lstat ((folder.getFullPathName().toStdString() + "/" + name).c_str(), &info), 0);

        if (name.rfind (".out.state", 0) != 0)
            EXPECT_EQ (info.st_mode & 0777, 0600u);
    }

    // Killed as a power cut ends it, and found two days later by another render into the folder.
    killed.sendSignal (SIGKILL);
    killed.waitForEnd (std::chrono::seconds (30));
    ASSERT_EQ (temporaries().size(), 2u);

    for (const auto& temporary : folder.findChildFiles (juce::File::findFiles, false, ".*.part"))
        makeOld (temporary, std::chrono::hours (48));

    const auto other = runRender ({ "--seconds", "0.1", "--out", file ("other.wav").getFullPathName() });
    EXPECT_EQ (other.exitCode, 0) << other.output;
    EXPECT_TRUE (temporaries().empty()) << temporaries().size() << " left";
    EXPECT_EQ (out.loadFileAsString(), "the previous render");

    // Every name the file system takes can be written and replaced.
    for (const size_t length : { (size_t) 228, (size_t) 229, longest })
    {
        SCOPED_TRACE (length);
        const auto target = file ((juce::String::repeatedString ("n", (int) length - 4) + ".wav").toRawUTF8());

        for (const char* what : { "made", "replaced" })
        {
            const auto result = runRender ({ "--seconds", "0.1", "--out", target.getFullPathName() });
            EXPECT_EQ (result.exitCode, 0) << what << ": " << result.output;
            EXPECT_EQ (readWav (target)->lengthInSamples, 4800) << what;
        }
    }
}

TEST_F (RenderFixture, AStoppedRendersTemporariesOutliveAnotherRendersCleanUp)
{
    const auto in = file ("in.wav");
    writeSine (in, 2, 48000.0, 0.1);
    const auto out = file ("out.wav"), state = file ("out.state");

    // Stopped as a suspended laptop stops it, for longer than a day as far as the files' times tell.
    RawChildProcess stopped (longRender (in, out, state));
    ASSERT_TRUE (stopped.started());
    // A render makes each temporary first and locks it a moment later: it is stopped once it holds both.
    ASSERT_TRUE (waitUntil ([&] { return temporariesIn (folder) == 2 && locksHeldBy (stopped.processId()) == 2; }, 30000))
        << namesIn (folder).joinIntoString (" ");
    stopped.sendSignal (SIGSTOP);

    const auto temporaries = folder.findChildFiles (juce::File::findFiles, false, ".*.part");
    for (const auto& temporary : temporaries)
        makeOld (temporary, std::chrono::hours (48));

    const auto other = runRender ({ "--seconds", "0.1", "--out", file ("other.wav").getFullPathName() });
    EXPECT_EQ (other.exitCode, 0) << other.output;

    for (const auto& temporary : temporaries)
        EXPECT_TRUE (temporary.existsAsFile()) << temporary.getFileName() << " was removed under a live render";

    stopped.sendSignal (SIGCONT);
    const auto& ending = stopped.waitForEnd (std::chrono::seconds (120));
    ASSERT_TRUE (ending.finished) << "still running";
    EXPECT_EQ (ending.exitCode, 0) << ending.output;
    EXPECT_EQ (readWav (out)->lengthInSamples, 30 * 48000);
    EXPECT_FALSE (savedValue (state, "volume").isVoid()) << "not a state";
    EXPECT_EQ (namesIn (folder), juce::StringArray ({ "in.wav", "other.wav", "out.state", "out.wav" }))
        << namesIn (folder).joinIntoString (" ");
}

TEST_F (RenderFixture, SignalsIgnoredAtTheStartStayIgnored)
{
    const auto in = file ("in.wav");
    writeSine (in, 2, 48000.0, 0.1);
    const auto out = file ("out.wav"), state = file ("out.state");

    // Started as nohup or a shell's background job starts it. The signals come while it is stopped, so that it is
    // surely still rendering when they arrive; one it had taken over would end it once it goes on.
    RawChildProcess render (longRender (in, out, state, { "/bin/bash", "-c", "trap '' HUP INT TERM QUIT; exec \"$@\"", "bash" }));
    ASSERT_TRUE (render.started());
    ASSERT_TRUE (waitUntil ([&] { return temporariesIn (folder) == 2; }, 30000)) << namesIn (folder).joinIntoString (" ");

    render.sendSignal (SIGSTOP);
    for (const auto signal : { SIGHUP, SIGINT, SIGTERM, SIGQUIT })
        render.sendSignal (signal);
    render.sendSignal (SIGCONT);

    const auto& ending = render.waitForEnd (std::chrono::seconds (120));
    ASSERT_TRUE (ending.finished) << "still running";
    EXPECT_EQ (ending.signal, 0) << strsignal (ending.signal);
    EXPECT_EQ (ending.exitCode, 0) << ending.output;
    EXPECT_EQ (readWav (out)->lengthInSamples, 30 * 48000);
    EXPECT_EQ (temporariesIn (folder), 0);
}

TEST_F (RenderFixture, ARenderConnectsToNoDisplayWhateverDisplaySays)
{
    // A server of the test's own, and a display number no server has.
    OwnDisplay server;
    ASSERT_TRUE (server.started()) << "no Xvfb";

    struct Case
    {
        const char* what;
        juce::StringArray environment;
    };

    const Case cases[] = {
        { "DISPLAY unset", { "env", "-u", "DISPLAY" } },
        { "DISPLAY naming no server", { "env", "DISPLAY=:4093" } },
        { "DISPLAY naming a server", { "env", juce::String (server.variable) } },
    };

    const auto log = file ("connections.log");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto command = c.environment;
        command.addArray ({ "strace", "-f", "-qq", "-e", "trace=connect", "-o", log.getFullPathName(),
                            HUSH_RENDER_PATH, "--seconds", "0.1", "--out", file ("out.wav").getFullPathName() });
        const auto result = runCommand (command);

        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("wrote")) << result.output;
        ASSERT_TRUE (log.existsAsFile()) << result.output;

        // An X client tries the server's socket by name (abstract or a file in /tmp/.X11-unix) and TCP port 6000 + n.
        for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
            EXPECT_FALSE (line.contains ("X11-unix") || line.contains ("htons(60")) << line;

        log.deleteFile();
    }
}
