#pragma once

// Starts a program with arguments, environment and working folder given as raw bytes (juce::ChildProcess takes
// only text, and drops empty arguments), collects what it writes to stdout and stderr without ever waiting on a
// child that prints nothing, and reports how it ended.

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace hush::test
{
    class RawChildProcess
    {
    public:
        struct Setup
        {
            std::vector<std::string> arguments;              // the program first
            std::map<std::string, std::string> environment;  // set over the test's own
            std::string workingFolder;                       // empty: the test's own
            // Handed to the child: {its number there, the test's descriptor}; the rest of 0, 1 and 2 as above.
            std::vector<std::pair<int, int>> descriptors;
        };

        struct Ending
        {
            bool finished = false;   // false: still running at the limit, then killed
            int exitCode = -1;       // when it exited
            int signal = 0;          // when a signal ended it
            std::string output;      // stdout and stderr together
        };

        explicit RawChildProcess (const Setup& setup)
        {
            int fds[2];

            if (::pipe2 (fds, O_CLOEXEC) != 0)
                return;

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, fds[1], 1);
            posix_spawn_file_actions_adddup2 (&actions, fds[1], 2);

            // By way of numbers above any the test names, so that no handing over overwrites another's source.
            constexpr int aside = 200;

            for (size_t i = 0; i < setup.descriptors.size(); ++i)
                posix_spawn_file_actions_adddup2 (&actions, setup.descriptors[i].second, aside + (int) i);

            for (size_t i = 0; i < setup.descriptors.size(); ++i)
            {
                posix_spawn_file_actions_adddup2 (&actions, aside + (int) i, setup.descriptors[i].first);
                posix_spawn_file_actions_addclose (&actions, aside + (int) i);
            }

            if (! setup.workingFolder.empty())
                posix_spawn_file_actions_addchdir_np (&actions, setup.workingFolder.c_str());

            // The child starts as from a terminal: every signal at its default and none blocked, whatever the test
            // runner inherited (a background job starts with SIGINT ignored).
            posix_spawnattr_t attributes;
            posix_spawnattr_init (&attributes);
            sigset_t defaults, none;
            sigfillset (&defaults);
            sigemptyset (&none);

            posix_spawnattr_setsigdefault (&attributes, &defaults);
            posix_spawnattr_setsigmask (&attributes, &none);
            posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

            std::vector<std::string> environment;

            for (char** e = environ; *e != nullptr; ++e)
            {
                const std::string entry (*e);

                if (setup.environment.count (entry.substr (0, entry.find ('='))) == 0)
                    environment.push_back (entry);
            }

            for (const auto& [name, value] : setup.environment)
                environment.push_back (name + "=" + value);

            std::vector<char*> argv, envp;

            for (const auto& a : setup.arguments)
                argv.push_back (const_cast<char*> (a.c_str()));

            for (const auto& e : environment)
                envp.push_back (const_cast<char*> (e.c_str()));

            argv.push_back (nullptr);
            envp.push_back (nullptr);

            // A program named without a folder is looked for on the PATH.
            if (::posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
                pid = -1;

            posix_spawn_file_actions_destroy (&actions);
            posix_spawnattr_destroy (&attributes);
            ::close (fds[1]);
            readEnd = fds[0];
            ::fcntl (readEnd, F_SETFL, O_NONBLOCK);
        }

        ~RawChildProcess()
        {
            if (pid > 0 && ! ending.finished)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
            }

            if (readEnd >= 0)
                ::close (readEnd);
        }

        bool started() const { return pid > 0; }
        pid_t processId() const { return pid; }

        void sendSignal (int signal) const { ::kill (pid, signal); }

        /** Collects output until the child ends, for at most limit; a child still running then is killed. */
        const Ending& waitForEnd (std::chrono::milliseconds limit = std::chrono::seconds (90))
        {
            const auto deadline = std::chrono::steady_clock::now() + limit;

            while (pid > 0 && ! ending.finished)
            {
                readAvailable();
                int status = 0;

                if (::waitpid (pid, &status, WNOHANG) == pid)
                {
                    ending.finished = true;
                    ending.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
                    ending.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
                    readAvailable();
                    break;
                }

                if (std::chrono::steady_clock::now() > deadline)
                {
                    ::kill (pid, SIGKILL);
                    ::waitpid (pid, nullptr, 0);
                    pid = -1;
                    break;
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            return ending;
        }

    private:
        void readAvailable()
        {
            char buffer[4096];

            for (ssize_t n; (n = ::read (readEnd, buffer, sizeof (buffer))) > 0;)
                ending.output.append (buffer, (size_t) n);
        }

        pid_t pid = -1;
        int readEnd = -1;
        Ending ending;
    };

    /** Runs a program to its end (at most limit) and reports how it ended. */
    inline RawChildProcess::Ending runRawChild (const RawChildProcess::Setup& setup,
                                                std::chrono::milliseconds limit = std::chrono::seconds (90))
    {
        RawChildProcess child (setup);
        return child.waitForEnd (limit);
    }
}
