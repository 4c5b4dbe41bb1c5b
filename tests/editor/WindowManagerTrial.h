#pragma once

// Trial programs under real window managers: a display server and a window manager of the test's own, the trial's
// window in it, and what the trial printed.

#include "host/TemporaryHome.h"
#include "support/ChildProgram.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace hush::test
{
    struct Case
    {
        const char* windowManager;
        bool nativeTitleBar;
        // Whether this window manager draws a frame with a title bar round this window, so that the trial can
        // tell a moving window at all.
        bool framed;
    };

    inline std::ostream& operator<< (std::ostream& out, const Case& c)
    {
        return out << c.windowManager << (c.nativeTitleBar ? " with a native title bar" : " with our own title bar");
    }

    /** Waits, within limitMs, until the window manager on the display that displayVariable names takes over a
        window that appears after it started, and tells whether it did. One still starting up takes over a window
        that appears meanwhile from wherever it stands then, or misses it altogether; the selection and the marks
        on the root window by which it announces itself come first in its start-up, before it is ready for that. */
    inline bool waitUntilWindowsAreManaged (const std::string& displayVariable, int limitMs)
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

    /** Runs a trial program under the case's window manager on a display of its own with one screen of that size,
        and returns what it printed; nothing when Xvfb or the window manager is missing. */
    inline std::optional<std::string> runTrial (const std::string& program, const Case& param,
                                                const std::string& screen,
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

        std::vector<std::string> arguments { program };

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
    inline juce::Rectangle<int> areaAfter (const std::string& output, const std::string& tag)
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
