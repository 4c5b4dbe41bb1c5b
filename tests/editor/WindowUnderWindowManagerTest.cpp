// The editor's own window under real window managers: a display server and a window manager of the test's own,
// the product editor in a Standalone-like window (hush-window-trial), its size changed through the window-size
// panel and directly. A window manager puts a window's frame where a request names, so a toolkit that names the
// window's own position moves it down by the title bar on every resize.

#include "host/TemporaryHome.h"
#include "support/ChildProgram.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using hush::test::findProgram;
using hush::test::OwnDisplay;
using hush::test::Program;

namespace
{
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

    /** Waits, within limitMs, until the window manager on the display that displayVariable names takes over a
        window that appears after it started, and tells whether it did. One still starting up takes over a window
        that appears meanwhile from wherever it stands then, or misses it altogether; the selection and the marks
        on the root window by which it announces itself come first in its start-up, before it is ready for that. */
    bool waitUntilWindowsAreManaged (const std::string& displayVariable, int limitMs)
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds (limitMs);
        auto* display = XOpenDisplay (displayVariable.substr (displayVariable.find ('=') + 1).c_str());

        if (display == nullptr)
            return false;

        const auto managedMark = XInternAtom (display, "WM_STATE", False);
        std::vector<::Window> probes;
        bool managed = false;

        while (! managed && Clock::now() < deadline)
        {
            // A window that appeared before the window manager began to take windows over is never taken: another
            // one each round, while the earlier ones stay for a slow window manager to reach.
            const auto probe = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 16, 16, 0, 0, 0);
            // A place of its own, or twm waits for the user to place it.
            XSizeHints hints {};
            hints.flags = USPosition | USSize;
            hints.width = hints.height = 16;
            XSetWMNormalHints (display, probe, &hints);
            XMapWindow (display, probe);
            XFlush (display);
            probes.push_back (probe);

            const auto roundEnd = std::min (deadline, Clock::now() + std::chrono::seconds (1));

            while (! managed && Clock::now() < roundEnd)
            {
                for (const auto window : probes)
                {
                    ::Atom type = None;
                    int format = 0;
                    unsigned long count = 0, remaining = 0;
                    unsigned char* data = nullptr;

                    if (XGetWindowProperty (display, window, managedMark, 0, 1, False, AnyPropertyType, &type, &format,
                                            &count, &remaining, &data) == Success)
                        managed = managed || type != None;

                    if (data != nullptr)
                        XFree (data);
                }

                if (! managed)
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        }

        for (const auto window : probes)
            XDestroyWindow (display, window);

        XCloseDisplay (display);
        return managed;
    }

    /** Runs the trial under the case's window manager on a display of its own with one screen of that size, and
        returns what it printed; nothing when Xvfb or the window manager is missing. */
    std::optional<std::string> runTrial (const Case& param, const std::string& screen,
                                         const std::vector<std::string>& trialArguments)
    {
        const auto windowManager = findProgram (param.windowManager);

        if (windowManager.empty() || findProgram ("Xvfb").empty())
            return std::nullopt;

        // The window manager reads its settings from HOME, the trial its window settings: an empty one gives the
        // defaults of both.
        hush::host::TemporaryHome home ("hush-window-manager-home");

        OwnDisplay display (screen);
        EXPECT_TRUE (display.started()) << "Xvfb did not start";

        if (! display.started())
            return std::string();

        Program manager ({ windowManager }, { display.variable });
        EXPECT_TRUE (manager.started());
        EXPECT_TRUE (waitUntilWindowsAreManaged (display.variable, 30000))
            << param.windowManager << " took no window over";

        std::vector<std::string> arguments { HUSH_WINDOW_TRIAL_PATH };

        if (param.nativeTitleBar)
            arguments.push_back ("--native-title-bar");

        arguments.insert (arguments.end(), trialArguments.begin(), trialArguments.end());

        Program trial (arguments, { display.variable, "GSETTINGS_BACKEND=memory" }, true);
        EXPECT_TRUE (trial.started());
        // Within the test's own time limit, so that a stuck trial is reported as such.
        const auto finished = trial.waitForExit (100000);
        EXPECT_TRUE (finished) << "the trial did not finish";
        auto output = trial.readAll();
        EXPECT_EQ (trial.exitStatus, 0) << output;
        return output;
    }

    /** The four numbers after a line's tag ("FRAME 0 0 10 10"), as a rectangle; empty when there is no such line. */
    juce::Rectangle<int> areaAfter (const std::string& output, const std::string& tag)
    {
        std::istringstream lines (output);

        for (std::string line; std::getline (lines, line);)
        {
            std::istringstream fields (line);
            std::string found;
            int x = 0, y = 0, width = 0, height = 0;

            if (fields >> found >> x >> y >> width >> height && found == tag)
                return { x, y, width, height };
        }

        return {};
    }
}

TEST_P (WindowUnderWindowManagerTest, SizeChangesLeaveTheWindowWhereItIs)
{
    const auto& param = GetParam();
    const auto output = runTrial (param, "1600x1000x24", {});

    if (! output.has_value())
        GTEST_SKIP() << "needs Xvfb and " << param.windowManager << " (scripts/install-deps installs them)";

    const auto steps = parseSteps (*output);
    ASSERT_EQ (steps.size(), 8u) << *output;

    const auto& opened = steps.front();

    if (param.framed)
        EXPECT_GT (opened.frameTop, 0) << "no title bar above the window: " << *output;

    std::vector<std::pair<int, int>> positions;
    int sizesSeen = 0;

    for (const auto& step : steps)
    {
        positions.emplace_back (step.x, step.y);
        sizesSeen += step.width != opened.width ? 1 : 0;
    }

    const std::vector<std::pair<int, int>> unmoved (steps.size(), { opened.x, opened.y });
    EXPECT_EQ (positions, unmoved) << *output;
    EXPECT_GE (sizesSeen, 4) << "the window did not change size: " << *output;
}

TEST_P (WindowUnderWindowManagerTest, ASizeLargerThanTheScreenOpensWholeOnItWithThePanelsAspect)
{
    // 200 %, stored on a larger screen, opened on a small laptop's screen.
    const auto& param = GetParam();
    const auto output = runTrial (param, "1366x768x24", { "--stored", "1572", "640" });

    if (! output.has_value())
        GTEST_SKIP() << "needs Xvfb and " << param.windowManager << " (scripts/install-deps installs them)";

    const auto usable = areaAfter (*output, "SCREEN");
    const auto frame = areaAfter (*output, "FRAME");
    const auto editor = areaAfter (*output, "EDITOR");
    ASSERT_FALSE (usable.isEmpty()) << *output;
    ASSERT_FALSE (editor.isEmpty()) << *output;

    // Title bar, close button and borders on the screen, the editor (with its resizer corner and window-size
    // button) inside them.
    EXPECT_TRUE (usable.contains (frame)) << frame.toString() << " on " << usable.toString() << "\n" << *output;
    EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 786.0 / 320.0, 0.01) << *output;
    EXPECT_GE (frame.getWidth(), usable.getWidth() - 3) << "as large as the screen allows: " << *output;
    EXPECT_NE (output->find ("STORED 1572 640"), std::string::npos) << "the chosen size stays remembered: " << *output;
}

TEST_P (WindowUnderWindowManagerTest, ATypedSizeIsPaintedWholeWithoutFurtherInput)
{
    // The toolkit paints a growing window only where it stood before; the rest waits for the display server.
    const auto& param = GetParam();
    const auto output = runTrial (param, "1920x1080x24", { "--typed", "150" });

    if (! output.has_value())
        GTEST_SKIP() << "needs Xvfb and " << param.windowManager << " (scripts/install-deps installs them)";

    const auto steps = parseSteps (*output);
    ASSERT_FALSE (steps.empty()) << *output;
    EXPECT_EQ (steps.back().name, "typed") << *output;

    std::istringstream picture (output->substr (std::min (output->size(), output->find ("PICTURE"))));
    std::string tag;
    int differing = -1, all = 0;
    picture >> tag >> differing >> all;
    ASSERT_EQ (tag, "PICTURE") << *output;
    ASSERT_EQ (all, 1179 * 480) << "the editor at the typed size: " << *output;
    // Only the little that moves by itself between two pictures (the scope's trace) may differ.
    EXPECT_LE (differing, all / 100) << "pixels of the window not painted as the editor: " << *output;
}

// twm knows nothing of the frame extents newer window managers publish and frames every window, even one that
// asks for no decorations; openbox publishes its extents and leaves a window with a title bar of its own bare.
INSTANTIATE_TEST_SUITE_P (WindowManagers, WindowUnderWindowManagerTest,
                          ::testing::Values (Case { "twm", false, true },
                                             Case { "twm", true, true },
                                             Case { "openbox", false, false },
                                             Case { "openbox", true, true }));
