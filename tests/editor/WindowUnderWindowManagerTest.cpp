// The editor's own window under real window managers: a display server and a window manager of the test's own,
// the product editor in a Standalone-like window (hush-window-trial), its size changed through the window-size
// panel and directly. A window manager puts a window's frame where a request names, so a toolkit that names the
// window's own position moves it down by the title bar on every resize.

#include "tests/editor/WindowManagerTrial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace hush::test;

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

    class WindowUnderWindowManagerTest : public ::testing::TestWithParam<Case> {};
}

TEST_P (WindowUnderWindowManagerTest, SizeChangesLeaveTheWindowWhereItIs)
{
    const auto& param = GetParam();
    const auto output = runTrial (HUSH_WINDOW_TRIAL_PATH, param, "1600x1000x24", {});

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
    const auto output = runTrial (HUSH_WINDOW_TRIAL_PATH, param, "1366x768x24", { "--stored", "1572", "640" });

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
    const auto output = runTrial (HUSH_WINDOW_TRIAL_PATH, param, "1920x1080x24", { "--typed", "150" });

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
