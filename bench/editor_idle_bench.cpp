// What an open editor costs while nobody plays through it, on a display of the bench's own (Xvfb with one
// 1920 x 1080 screen, openbox as the window manager), measured as CPU time of the message thread and of the display
// server over a few seconds, in per cent of one core:
//  - floor: the same window at the same size showing a still picture of the panel, what the toolkit's own timers
//    cost a window whose content never changes;
//  - editor, no audio: the product editor at 100 %, as the Standalone shows it without an audio device;
//  - editor, silent audio: the same while a host sends silent blocks with its transport stopped, so the scope's
//    sweep keeps moving;
//  - editor minimised, and editor in a hidden window, both with silent audio.
// The message thread's share is also printed as a ratio to the floor's. Goal: an idle editor at most 2 % of a
// core, and next to nothing when nobody can see it.
//
// Run: editor_idle_bench [seconds per case, default 5]

#include "host/PluginHost.h"
#include "host/RealTimeFeed.h"
#include "host/TemporaryHome.h"
#include "panel/HushSwayMachineAudioProcessorEditor.h"
#include "platform/WindowFrames.h"
#include "support/ChildProgram.h"
#include "support/TolerateXErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace juce
{
    // The toolkit's own wait for the next event, as an application's message loop runs it. runDispatchLoopUntil
    // polls every millisecond instead, which would cost more than what is measured.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    double threadCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    // User and system time of another process so far, from /proc.
    double processCpuSeconds (pid_t pid)
    {
        std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
        std::string line;
        std::getline (stat, line);
        const auto afterName = line.rfind (')');

        if (afterName == std::string::npos)
            return 0.0;

        std::istringstream fields (line.substr (afterName + 2));
        std::string field;
        unsigned long long user = 0, system = 0;

        // State is field 3; user and system time are fields 14 and 15.
        for (int index = 3; index <= 15 && fields >> field; ++index)
        {
            if (index == 14) user = std::stoull (field);
            if (index == 15) system = std::stoull (field);
        }

        return (double) (user + system) / (double) ::sysconf (_SC_CLK_TCK);
    }

    struct Cost
    {
        double messageThread = 0.0, displayServer = 0.0;   // per cent of one core
    };

    void dispatchFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    bool dispatchUntil (const std::function<bool()>& done, int limitMs)
    {
        for (int waited = 0; waited < limitMs && ! done(); waited += 10)
            dispatchFor (10);

        return done();
    }

    Cost measure (double seconds, pid_t displayServer)
    {
        // Settle first: opening, first paints and posted set-up are not what is measured.
        dispatchFor (1000);

        const auto wallStart = std::chrono::steady_clock::now();
        const auto threadStart = threadCpuSeconds();
        const auto serverStart = processCpuSeconds (displayServer);
        const auto end = wallStart + std::chrono::milliseconds ((int) (seconds * 1000.0));

        // Something to wake the loop at the end even when nothing else would.
        juce::Timer::callAfterDelay ((int) (seconds * 1000.0), [] {});

        while (std::chrono::steady_clock::now() < end)
            juce::dispatchNextMessageOnSystemQueue (false);

        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        return { 100.0 * (threadCpuSeconds() - threadStart) / wall,
                 100.0 * (processCpuSeconds (displayServer) - serverStart) / wall };
    }

    /** A window like the Standalone's: our own title bar, the content at its size. */
    struct BenchWindow : juce::DocumentWindow
    {
        explicit BenchWindow (juce::Component& content)
            : juce::DocumentWindow ("Hush idle bench", juce::Colours::darkgrey,
                                    juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (false);
            setContentNonOwned (&content, true);
            setTopLeftPosition (200, 150);
            setVisible (true);
        }

        void closeButtonPressed() override {}
    };

    // The toolkit looks up the window manager's atoms (WM_STATE, WM_CHANGE_STATE) once, when it starts, and
    // cannot minimise a window or tell that it is minimised without them: wait until the window manager has made
    // them.
    bool waitForWindowManager()
    {
        auto* connection = XOpenDisplay (nullptr);

        if (connection == nullptr)
            return false;

        bool ready = false;

        for (int waited = 0; waited < 10000 && ! ready; waited += 20)
        {
            ready = XInternAtom (connection, "WM_STATE", True) != 0 && XInternAtom (connection, "WM_CHANGE_STATE", True) != 0;

            if (! ready)
                ::usleep (20000);
        }

        XCloseDisplay (connection);
        return ready;
    }

    void print (const char* what, const Cost& cost, const Cost& floor)
    {
        std::printf ("%-34s message thread %5.2f %% of a core (%5.1f x floor), display server %5.2f %%\n", what,
                     cost.messageThread, floor.messageThread > 0.0 ? cost.messageThread / floor.messageThread : 0.0,
                     cost.displayServer);
    }
}

int main (int argc, char** argv)
{
    double seconds = 5.0;

    if (argc > 1 && std::atof (argv[1]) > 0.0)
        seconds = std::atof (argv[1]);

    hush::test::OwnDisplay display ("1920x1080x24");
    const auto windowManagerPath = hush::test::findProgram ("openbox");

    if (! display.started() || windowManagerPath.empty())
    {
        std::printf ("editor_idle_bench: skipped, needs Xvfb and openbox (scripts/install-deps installs them)\n");
        return 0;
    }

    hush::host::TemporaryHome home ("editor-idle-bench");
    hush::test::Program windowManager ({ windowManagerPath }, { display.variable });
    ::setenv ("DISPLAY", display.variable.substr (display.variable.find ('=') + 1).c_str(), 1);

    if (! waitForWindowManager())
        std::printf ("editor_idle_bench: the window manager did not start\n");

    hush::test::tolerateXErrors();
    juce::ScopedJuceInitialiser_GUI gui;
    const auto server = display.program->processId();

    hush::host::PluginHost host;
    host.playHead().bpm = 120.0;
    host.playHead().playing = false;
    std::printf ("editor_idle_bench: %.0f s per case, 1920 x 1080 screen, openbox\n", seconds);

    // A display that reports no refresh rate gets the toolkit's fallback rate of refresh callbacks (100 a second).
    if (const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        std::printf ("editor_idle_bench: the display reports %s\n",
                     primary->verticalFrequencyHz.has_value()
                         ? (juce::String (*primary->verticalFrequencyHz, 1) + " Hz").toRawUTF8()
                         : "no refresh rate");

    // The editor without audio first: the processor has not been prepared yet, as in a Standalone without a device.
    std::unique_ptr<juce::AudioProcessorEditor> editor (host.processor().createEditorIfNeeded());
    auto* product = dynamic_cast<ZelkAudioProcessorEditor*> (editor.get());

    if (product == nullptr)
    {
        std::printf ("editor_idle_bench: the processor made no product editor\n");
        return 1;
    }

    Cost floor, idle, silent, minimised, hidden;

    {
        BenchWindow window (*editor);
        dispatchUntil ([&] { return product->getPluginWindowHandler() != nullptr; }, 5000);
        const auto frames = ZelkAudio::WindowFrames::createDefault();

        if (! dispatchUntil ([&] { return frames->find (window.getPeer()->getNativeHandle()).has_value(); }, 5000))
            std::printf ("editor_idle_bench: the window manager did not take the window over\n");

        editor->setSize (786, 320);

        // The floor: the same window with a still picture of the editor in its place.
        dispatchFor (500);
        juce::ImageComponent still;
        still.setImage (editor->createComponentSnapshot (editor->getLocalBounds()));
        still.setSize (editor->getWidth(), editor->getHeight());
        window.setContentNonOwned (&still, true);
        floor = measure (seconds, server);

        window.setContentNonOwned (editor.get(), true);
        idle = measure (seconds, server);

        host.prepare (48000.0, 512);
        // Silent blocks of 512 frames at 48 kHz, transport stopped, as a host sends them while nothing plays.
        const hush::host::RealTimeFeed audio (host, 48000.0, 512);
        silent = measure (seconds, server);

        window.setMinimised (true);

        if (! dispatchUntil ([&] { return window.isMinimised(); }, 5000))
            std::printf ("editor_idle_bench: the window manager did not minimise the window\n");

        minimised = measure (seconds, server);
        window.setMinimised (false);
        dispatchUntil ([&] { return ! window.isMinimised(); }, 5000);

        window.setVisible (false);
        hidden = measure (seconds, server);

        window.clearContentComponent();
    }

    print ("floor (still picture)", floor, floor);
    print ("editor, no audio", idle, floor);
    print ("editor, silent audio", silent, floor);
    print ("editor minimised, silent audio", minimised, floor);
    print ("editor hidden, silent audio", hidden, floor);

    host.processor().editorBeingDeleted (editor.get());
    editor.reset();
    return 0;
}
