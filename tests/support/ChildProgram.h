#pragma once

// Programs a test or a benchmark starts beside itself: a display server, a window manager, a trial program.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace hush::test
{
    // The first program of that name on the PATH, or empty.
    inline std::string findProgram (const std::string& name)
    {
        const char* path = std::getenv ("PATH");
        std::stringstream folders (path != nullptr ? path : "/usr/bin:/bin");

        for (std::string folder; std::getline (folders, folder, ':');)
            if (! folder.empty() && ::access ((folder + "/" + name).c_str(), X_OK) == 0)
                return folder + "/" + name;

        return {};
    }

    /** A program started with this process's environment plus a few variables, its standard output in a pipe
        (with its error output too, when asked; otherwise that is dropped); ended with SIGTERM (so that a display
        server removes its lock files) when the object goes. */
    class Program
    {
    public:
        Program (const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                 bool keepErrors = false)
        {
            std::vector<std::string> environment (extraEnvironment);

            for (char** entry = environ; *entry != nullptr; ++entry)
            {
                const std::string variable (*entry);
                bool replaced = false;

                for (const auto& extra : extraEnvironment)
                    replaced = replaced || variable.compare (0, extra.find ('=') + 1, extra, 0, extra.find ('=') + 1) == 0;

                if (! replaced)
                    environment.push_back (variable);
            }

            int output[2];

            // Close-on-exec, so that no other program started here holds the pipe open.
            if (::pipe2 (output, O_CLOEXEC) != 0)
                return;

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, output[1], STDOUT_FILENO);

            if (keepErrors)
                posix_spawn_file_actions_adddup2 (&actions, output[1], STDERR_FILENO);
            else
                posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

            std::vector<char*> argv, envp;

            for (const auto& argument : arguments)
                argv.push_back (const_cast<char*> (argument.c_str()));

            for (const auto& variable : environment)
                envp.push_back (const_cast<char*> (variable.c_str()));

            argv.push_back (nullptr);
            envp.push_back (nullptr);

            if (posix_spawn (&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
                pid = -1;

            posix_spawn_file_actions_destroy (&actions);
            ::close (output[1]);
            outputFd = output[0];
        }

        ~Program()
        {
            if (pid > 0 && ! exitStatus.has_value())
            {
                ::kill (pid, SIGTERM);

                if (! waitForExit (3000))
                {
                    ::kill (pid, SIGKILL);
                    waitForExit (3000);
                }
            }

            if (outputFd >= 0)
                ::close (outputFd);
        }

        bool started() const { return pid > 0; }
        pid_t processId() const { return pid; }

        /** One line of the program's output; empty at its end. */
        std::string readLine()
        {
            std::string line;
            char c = 0;

            while (outputFd >= 0 && ::read (outputFd, &c, 1) == 1 && c != '\n')
                line += c;

            return line;
        }

        /** All the output not read yet; after the program has ended, everything it wrote. */
        std::string readAll()
        {
            collect (-1);
            return std::move (collected);
        }

        /** True when the program ended within the limit. Its output is collected meanwhile, so that a program
            with much to say is never stuck on a full pipe. */
        bool waitForExit (int limitMs)
        {
            using Clock = std::chrono::steady_clock;
            const auto deadline = Clock::now() + std::chrono::milliseconds (limitMs);

            for (;;)
            {
                int status = 0;

                if (::waitpid (pid, &status, WNOHANG) == pid)
                {
                    exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
                    return true;
                }

                if (Clock::now() >= deadline)
                    return false;

                // Once the output has ended, poll answers at once, while the program may still take a while to
                // exit: the pause must not depend on it.
                const auto passEnd = Clock::now() + std::chrono::milliseconds (10);
                collect (10);
                std::this_thread::sleep_until (passEnd);
            }
        }

        std::optional<int> exitStatus;

    private:
        // Reads what has arrived: waits up to waitMs for the first bytes, or to the end of the output when waitMs
        // is negative.
        void collect (int waitMs)
        {
            char buffer[4096];
            pollfd ready { outputFd, POLLIN, 0 };

            while (outputFd >= 0 && ::poll (&ready, 1, waitMs) > 0)
            {
                const auto n = ::read (outputFd, buffer, sizeof (buffer));

                if (n <= 0)
                    break;

                collected.append (buffer, (size_t) n);
                waitMs = waitMs < 0 ? -1 : 0;
            }
        }

        pid_t pid = -1;
        int outputFd = -1;
        std::string collected;
    };

    /** A display server of its own (Xvfb) with one screen of the given size, so that nothing touches another
        program's windows; empty when Xvfb is missing or does not start. */
    struct OwnDisplay
    {
        explicit OwnDisplay (const std::string& screen = "1600x1000x24")
        {
            const auto server = findProgram ("Xvfb");

            if (server.empty())
                return;

            // The server writes the display number it chose once it is ready. Without -noreset it would start
            // over whenever its last client leaves, and a client connecting just then can be dropped.
            program = std::make_unique<Program> (std::vector<std::string> { server, "-displayfd", "1", "-screen", "0",
                                                                             screen, "-nolisten", "tcp", "-noreset" },
                                                 std::vector<std::string> {});
            const auto number = program->started() ? program->readLine() : std::string();

            if (! number.empty())
                variable = "DISPLAY=:" + number;
        }

        bool started() const { return ! variable.empty(); }

        std::unique_ptr<Program> program;
        /** "DISPLAY=:n", for the environment of the programs that use it. */
        std::string variable;
    };
} // namespace hush::test
