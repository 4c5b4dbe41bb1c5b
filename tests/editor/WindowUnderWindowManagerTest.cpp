// The editor's own window under real window managers: a display server and a window manager of the test's own,
// the product editor in a Standalone-like window (hush-window-trial), its size changed through the window-size
// panel and directly. A window manager puts a window's frame where a request names, so a toolkit that names the
// window's own position moves it down by the title bar on every resize.

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <utility>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
    // The first program of that name on the PATH, or empty.
    std::string findProgram (const std::string& name)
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

    struct Step
    {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0, frameLeft = 0, frameTop = 0;
    };

    std::vector<Step> parseSteps (const std::string& output)
    {
        std::vector<Step> steps;
        std::istringstream lines (output);

        for (std::string line; std::getline (lines, line);)
        {
            std::istringstream fields (line);
            std::string tag;
            Step step;

            if (fields >> tag >> step.name >> step.x >> step.y >> step.width >> step.height >> step.frameLeft
                       >> step.frameTop
                && tag == "STEP")
                steps.push_back (step);
        }

        return steps;
    }

    struct Case
    {
        const char* windowManager;
        bool nativeTitleBar;
        // Whether this window manager draws a frame with a title bar round this window, so that the trial can
        // tell a moving window at all.
        bool framed;
    };

    std::ostream& operator<< (std::ostream& out, const Case& c)
    {
        return out << c.windowManager << (c.nativeTitleBar ? " with a native title bar" : " with our own title bar");
    }

    class WindowUnderWindowManagerTest : public ::testing::TestWithParam<Case> {};
}

TEST_P (WindowUnderWindowManagerTest, SizeChangesLeaveTheWindowWhereItIs)
{
    const auto& param = GetParam();
    const auto server = findProgram ("Xvfb");
    const auto windowManager = findProgram (param.windowManager);

    if (server.empty() || windowManager.empty())
        GTEST_SKIP() << "needs Xvfb and " << param.windowManager << " (scripts/install-deps installs them)";

    // The window manager reads its settings from HOME: an empty one gives its defaults.
    hush::test::TemporaryHome home ("hush-window-manager-home");

    // A display of our own, so that the window manager touches no other test's windows; the server writes the
    // display number it chose once it is ready.
    Program display ({ server, "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp" }, {});
    ASSERT_TRUE (display.started());
    const auto number = display.readLine();
    ASSERT_FALSE (number.empty()) << "Xvfb did not start";
    const auto displayVariable = "DISPLAY=:" + number;

    Program manager ({ windowManager }, { displayVariable });
    ASSERT_TRUE (manager.started());

    std::vector<std::string> arguments { HUSH_WINDOW_TRIAL_PATH };

    if (param.nativeTitleBar)
        arguments.push_back ("--native-title-bar");

    Program trial (arguments, { displayVariable, "GSETTINGS_BACKEND=memory" }, true);
    ASSERT_TRUE (trial.started());
    // Within the test's own time limit, so that a stuck trial is reported as such.
    ASSERT_TRUE (trial.waitForExit (100000)) << "the trial did not finish";
    const auto output = trial.readAll();
    ASSERT_EQ (trial.exitStatus, 0) << output;

    const auto steps = parseSteps (output);
    ASSERT_EQ (steps.size(), 8u) << output;

    const auto& opened = steps.front();

    if (param.framed)
        EXPECT_GT (opened.frameTop, 0) << "no title bar above the window: " << output;

    std::vector<std::pair<int, int>> positions;
    int sizesSeen = 0;

    for (const auto& step : steps)
    {
        positions.emplace_back (step.x, step.y);
        sizesSeen += step.width != opened.width ? 1 : 0;
    }

    const std::vector<std::pair<int, int>> unmoved (steps.size(), { opened.x, opened.y });
    EXPECT_EQ (positions, unmoved) << output;
    EXPECT_GE (sizesSeen, 4) << "the window did not change size: " << output;
}

// twm knows nothing of the frame extents newer window managers publish and frames every window, even one that
// asks for no decorations; openbox publishes its extents and leaves a window with a title bar of its own bare.
INSTANTIATE_TEST_SUITE_P (WindowManagers, WindowUnderWindowManagerTest,
                          ::testing::Values (Case { "twm", false, true },
                                             Case { "twm", true, true },
                                             Case { "openbox", false, false },
                                             Case { "openbox", true, true }));
