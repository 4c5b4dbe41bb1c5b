// The Standalone's own window (JUCE's, with its notice bar) under real window managers, given sizes by the window
// manager and by other clients (hush-standalone-window-trial): the editor takes the largest size of its shape in the
// window, the window keeps the size it was given as far as the screen allows, and the toolkit paints all of it.

#include "tests/editor/WindowManagerTrial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace hush::test;

namespace
{
    /** What the trial printed after one step. */
    struct Report
    {
        std::string step;
        juce::Rectangle<int> screen, frame, window, toolkit, editor, room;
        int differing = -1, pixels = 0, bare = -1;
    };

    std::vector<Report> parseReports (const std::string& output)
    {
        std::vector<Report> reports;
        std::istringstream lines (output);

        for (std::string line; std::getline (lines, line);)
        {
            std::istringstream fields (line);
            std::string tag;
            fields >> tag;

            if (tag == "STEP")
            {
                reports.push_back ({});
                fields >> reports.back().step;
                continue;
            }

            if (reports.empty())
                continue;

            auto& report = reports.back();
            int x = 0, y = 0, width = 0, height = 0;

            if (tag == "PICTURE")
                fields >> report.differing >> report.pixels;
            else if (tag == "BARE")
                fields >> report.bare;
            else if (fields >> x >> y >> width >> height)
            {
                const juce::Rectangle<int> area (x, y, width, height);

                for (auto [name, field] : { std::pair ("SCREEN", &report.screen), std::pair ("FRAME", &report.frame),
                                            std::pair ("WINDOW", &report.window), std::pair ("TOOLKIT", &report.toolkit),
                                            std::pair ("EDITOR", &report.editor), std::pair ("ROOM", &report.room) })
                    if (tag == name)
                        *field = area;
            }
        }

        return reports;
    }

    class StandaloneWindowUnderWindowManagerTest : public ::testing::TestWithParam<Case> {};
}

TEST_P (StandaloneWindowUnderWindowManagerTest, TheWindowFollowsEachSizeItIsGivenOnTheScreenAndIsPaintedWhole)
{
    const auto& param = GetParam();

    if (findProgram ("xdotool").empty())
        GTEST_SKIP() << "needs xdotool (scripts/install-deps installs it)";

    // openbox resizes a window on an Alt + right-button drag, past the screen when the drag starts inside the
    // window; twm moves it instead, and holds the display server while it resizes, so that no other client can
    // drive its pointer.
    const auto inOpenbox = std::string (param.windowManager) == "openbox";
    std::vector<std::string> steps;

    if (inOpenbox)
        steps = { "--drag-right" };

    steps.insert (steps.end(), { "--window-size", "1000", "600" });

    if (inOpenbox)
        steps.push_back ("--drag");

    steps.insert (steps.end(), { "--window-size", "1300", "330", "--window-size", "2000", "1000" });

    // As the editor's resize corner and the window-size page change its size.
    steps.insert (steps.end(), { "--editor-size", "786", "320" });

    const auto output = runTrial (HUSH_STANDALONE_WINDOW_TRIAL_PATH, param, "1366x768x24", steps);

    if (! output.has_value())
        GTEST_SKIP() << "needs Xvfb and " << param.windowManager << " (scripts/install-deps installs them)";

    auto reports = parseReports (*output);
    ASSERT_FALSE (reports.empty()) << *output;
    EXPECT_EQ (reports.front().step, "opened");
    reports.erase (reports.begin());
    ASSERT_EQ (reports.size(), inOpenbox ? 6u : 4u) << *output;

    for (const auto& r : reports)
    {
        const auto& what = r.step;

        // Title bar, buttons and borders on the screen; the toolkit draws the window the server has, all of it, and
        // what lies beside or below the editor is not the window's bare background.
        EXPECT_TRUE (r.screen.contains (r.frame)) << what << ": " << r.frame.toString() << " on " << r.screen.toString();
        EXPECT_EQ (r.toolkit.getWidth(), r.window.getWidth()) << what;
        EXPECT_EQ (r.toolkit.getHeight(), r.window.getHeight()) << what;
        EXPECT_LE (r.differing, r.pixels / 100) << what << ": pixels of the window not as the toolkit draws it";
        EXPECT_EQ (r.bare, 0) << what << ": pixels of bare window background";

        // The largest size of the panel's shape below the notice bar: it spans the room along one side.
        EXPECT_NEAR ((double) r.editor.getWidth() / r.editor.getHeight(), 786.0 / 320.0, 0.01) << what;
        EXPECT_TRUE (r.room.contains (r.editor)) << what << ": " << r.editor.toString() << " in " << r.room.toString();
        EXPECT_TRUE (std::abs (r.editor.getRight() - r.room.getRight()) <= 1
                     || std::abs (r.editor.getBottom() - r.room.getBottom()) <= 1)
            << what << ": " << r.editor.toString() << " in " << r.room.toString();
    }

    const auto find = [&reports] (const std::string& step)
    {
        for (const auto& r : reports)
            if (r.step == step)
                return r;

        return Report {};
    };

    // Sizes the screen holds are kept: the band beside or below the editor takes the rest.
    EXPECT_EQ (find ("window-size-1000x600").window.withZeroOrigin().toString(), juce::String ("0 0 1000 600"));
    EXPECT_EQ (find ("window-size-1300x330").window.withZeroOrigin().toString(), juce::String ("0 0 1300 330"));

    // A size past the screen gives as much as the screen holds.
    const auto tooLarge = find ("window-size-2000x1000");
    EXPECT_EQ (tooLarge.frame.toString(), tooLarge.screen.toString()) << *output;

    // The editor's own size shapes the window round it again.
    const auto ownSize = find ("editor-size-786x320");
    EXPECT_EQ (ownSize.editor.withZeroOrigin().toString(), juce::String ("0 0 786 320")) << *output;
    EXPECT_EQ (ownSize.room.toString(), ownSize.editor.toString()) << *output;

    if (inOpenbox)
    {
        // Dragged by the corner past the screen's, and by the right edge alone (the editor's height limits it):
        // the window as wide as the screen allows, then with the height too.
        for (const auto* step : { "drag", "drag-right" })
        {
            const auto dragged = find (step);
            EXPECT_EQ (dragged.frame.getRight(), dragged.screen.getRight()) << step << ": " << dragged.frame.toString();
        }

        EXPECT_GT (find ("drag").editor.getWidth(), 998) << *output;
        EXPECT_EQ (find ("drag-right").editor.withZeroOrigin().toString(), juce::String ("0 0 786 320")) << *output;
    }
}

// The Standalone draws its own title bar; twm frames it all the same, openbox leaves it bare.
INSTANTIATE_TEST_SUITE_P (WindowManagers, StandaloneWindowUnderWindowManagerTest,
                          ::testing::Values (Case { "twm", false, true }, Case { "openbox", false, false }));
