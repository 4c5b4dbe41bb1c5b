// Plug-in instances without an editor make no display connection, whatever DISPLAY says; the first editor does.
// The instances live in hush-host-lifecycle, a program of their own, so that each run starts with no display open
// and a connection can be watched from outside.

#include "support/ChildProgram.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace hush::test;

namespace
{
    /** An X display that exists only as a listening socket: it accepts nothing, so a client that connects waits
        there for good, and the connection stays pending where the test sees it. Listens where an X client looks
        first for display :n, the abstract socket "/tmp/.X11-unix/Xn". */
    class SilentDisplay
    {
    public:
        SilentDisplay()
        {
            // A number no server uses, away from the low ones; the bind itself tells whether it is free.
            for (int number = 4100; number < 4200 && descriptor < 0; ++number)
            {
                const auto path = "/tmp/.X11-unix/X" + std::to_string (number);

                if (::access (path.c_str(), F_OK) == 0)
                    continue;

                const int socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                path.copy (address.sun_path + 1, sizeof (address.sun_path) - 2);
                const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + path.size());

                if (::bind (socket, reinterpret_cast<sockaddr*> (&address), length) == 0 && ::listen (socket, 8) == 0)
                {
                    descriptor = socket;
                    variable = "DISPLAY=:" + std::to_string (number);
                }
                else
                {
                    ::close (socket);
                }
            }
        }

        ~SilentDisplay()
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }

        bool listening() const { return descriptor >= 0; }

        /** True once a client has connected, waiting up to waitMs for one. */
        bool wasConnected (int waitMs = 0) const
        {
            pollfd pending { descriptor, POLLIN, 0 };
            return ::poll (&pending, 1, waitMs) > 0;
        }

        std::string variable;

    private:
        int descriptor = -1;
    };

    // What the program printed, and how it ended.
    struct Run
    {
        bool finished = false;
        int status = -1;
        std::string output;
    };

    // Everything the program wrote; one still running (waiting on a display) is ended first, so that its output
    // ends too.
    std::string stopAndRead (Program& program)
    {
        if (! program.exitStatus.has_value())
        {
            ::kill (program.processId(), SIGKILL);
            program.waitForExit (5000);
        }

        return program.readAll();
    }

    Run runLifecycle (std::vector<std::string> before, std::vector<std::string> environment, bool openEditor,
                      int limitMs = 60000)
    {
        before.push_back (HUSH_HOST_LIFECYCLE_PATH);

        if (openEditor)
            before.push_back ("--editor");

        Program program (before, environment, true);
        Run run;

        if (! program.started())
            return run;

        run.finished = program.waitForExit (limitMs);
        run.status = program.exitStatus.value_or (-1);
        run.output = stopAndRead (program);
        return run;
    }

    // Every connection attempt to an X server in an strace log: by name (abstract or a file in /tmp/.X11-unix)
    // or to TCP port 6000 + n.
    juce::StringArray displayConnections (const juce::File& log)
    {
        juce::StringArray found;

        for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
            if (line.contains ("X11-unix") || line.contains ("htons(60"))
                found.add (line);

        return found;
    }

    // The steps the program takes without an editor, each printed as it begins.
    const char* const stepsWithoutAnEditor[] = { "create", "prepare", "process", "load a preset", "get state", "delete",
                                                 "create and restore" };
}

TEST (HostWithoutDisplay, InstancesWithoutAnEditorConnectToNoDisplayWhateverDisplaySays)
{
    SilentDisplay silent;
    ASSERT_TRUE (silent.listening());

    OwnDisplay server;
    ASSERT_TRUE (server.started()) << "no Xvfb";
    const auto strace = findProgram ("strace");
    ASSERT_FALSE (strace.empty()) << "strace is needed (scripts/install-deps installs it)";
    const auto log = juce::File::createTempFile (".connections.log");
    const std::vector<std::string> traced { strace, "-f", "-qq", "-e", "trace=connect", "-o",
                                            log.getFullPathName().toStdString() };
    auto unset = std::vector<std::string> { "/usr/bin/env", "-u", "DISPLAY" };
    unset.insert (unset.end(), traced.begin(), traced.end());

    struct Case
    {
        const char* what;
        std::vector<std::string> before;
        std::vector<std::string> environment;
        bool traced;
    };

    const Case cases[] = {
        { "DISPLAY naming a display that accepts nothing", {}, { silent.variable }, false },
        { "DISPLAY unset", unset, {}, true },
        { "DISPLAY naming no server", traced, { "DISPLAY=:4093" }, true },
        { "DISPLAY naming a server", traced, { server.variable }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        log.deleteFile();

        const auto run = runLifecycle (c.before, c.environment, false, 30000);
        EXPECT_TRUE (run.finished) << "still running:\n" << run.output;
        EXPECT_EQ (run.status, 0) << run.output;

        juce::StringArray missing;

        for (const auto* step : stepsWithoutAnEditor)
            if (run.output.find (std::string ("STEP ") + step + "\n") == std::string::npos)
                missing.add (step);

        EXPECT_TRUE (missing.isEmpty() && run.output.find ("DONE") != std::string::npos)
            << "steps not reached: " << missing.joinIntoString (", ") << "\n" << run.output;
        EXPECT_FALSE (silent.wasConnected());

        if (c.traced)
            EXPECT_TRUE (displayConnections (log).isEmpty()) << displayConnections (log).joinIntoString ("\n");
    }

    log.deleteFile();
}

TEST (HostWithoutDisplay, TheFirstEditorConnectsToTheDisplay)
{
    // The silent display keeps the editor waiting for an answer: the program is ended once the connection shows.
    {
        SilentDisplay silent;
        ASSERT_TRUE (silent.listening());

        std::vector<std::string> arguments { HUSH_HOST_LIFECYCLE_PATH, "--editor" };
        Program program (arguments, { silent.variable }, true);
        ASSERT_TRUE (program.started());

        EXPECT_TRUE (silent.wasConnected (30000));
        EXPECT_FALSE (program.waitForExit (100)) << "the editor waits for the display's answer";
        const auto output = stopAndRead (program);
        EXPECT_NE (output.find ("STEP editor"), std::string::npos) << "connected before the editor:\n" << output;
    }

    // A display that answers: the editor opens on it.
    OwnDisplay server;
    ASSERT_TRUE (server.started()) << "no Xvfb";
    const auto strace = findProgram ("strace");
    ASSERT_FALSE (strace.empty()) << "strace is needed (scripts/install-deps installs it)";

    const auto log = juce::File::createTempFile (".connections.log");
    const auto run = runLifecycle ({ strace, "-f", "-qq", "-e", "trace=connect", "-o", log.getFullPathName().toStdString() },
                                   { server.variable }, true);
    EXPECT_TRUE (run.finished) << run.output;
    EXPECT_EQ (run.status, 0) << run.output;
    EXPECT_FALSE (displayConnections (log).isEmpty()) << run.output;
    log.deleteFile();
}
