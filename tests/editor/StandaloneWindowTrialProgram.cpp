// Opens the plug-in in the Standalone's own window (JUCE's, with its notice bar and its title bar) under whatever
// window manager runs on $DISPLAY, lets other clients give that window sizes, and prints, once the window has settled
// after each, what the window manager and the toolkit made of it (physical pixels, read from the X server where
// they are the window manager's):
//
//     STEP <name> <x> <y> <width> <height> <frame left> <frame top>
//     SCREEN <x> <y> <width> <height>       the usable area of the screen
//     FRAME <x> <y> <width> <height>        the window with the window manager's frame
//     WINDOW <x> <y> <width> <height>       the window as the X server has it
//     TOOLKIT <x> <y> <width> <height>      the window as the toolkit believes it is
//     EDITOR <x> <y> <width> <height>       the editor on the screen
//     ROOM <x> <y> <width> <height>         the part of the window below the notice bar, where the editor sits
//     PICTURE <differing pixels> <pixels>   the whole window on the screen against the window as the toolkit draws it
//     BARE <pixels>                         pixels beside or below the editor, inside the window's border, that show
//                                           the window's own background
//
// Steps, in the order given:
//     --drag                 an Alt + right-button drag (xdotool) from the window's lower right part to past the
//                            screen's bottom right corner, held there a while: openbox resizes the window past the
//                            screen by its corner
//     --drag-right           the same from the middle of the window's right part, to past the screen's right edge:
//                            openbox resizes the window by its right edge alone
//     --window-size <w> <h>  another client (xdotool) sets the window's size
//     --editor-size <w> <h>  the editor changes its own size, as its resize corner and the window-size page do
//
//     hush-standalone-window-trial <step>...
//
// Exits with 2 when a step fails or the window does not settle. Used by WindowUnderWindowManagerTest.

#include "editor/ZelkAudioProcessorEditor.h"
#include "support/TolerateXErrors.h"
#include "tests/editor/WindowTrialSupport.h"

#include <juce_audio_utils/juce_audio_utils.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using namespace hush::trial;

namespace
{
    struct Step
    {
        std::string name;
        juce::Point<int> size;
    };

    // Runs an X client beside the trial and keeps the trial's own events flowing until it has ended.
    void runClient (const juce::StringArray& arguments)
    {
        juce::ChildProcess client;

        if (! client.start (arguments, 0))
            throw TrialFailed { "could not start " + arguments[0].toStdString() };

        for (int waited = 0; client.isRunning() && waited < settleLimitMs; waited += 10)
            dispatchFor (10);

        if (client.isRunning())
        {
            client.kill();
            throw TrialFailed { arguments[0].toStdString() + " did not finish" };
        }

        if (client.getExitCode() != 0)
            throw TrialFailed { arguments.joinIntoString (" ").toStdString() + " failed" };
    }

    juce::String text (int number) { return juce::String (number); }

    // An Alt + right-button drag from a point of the window (given as fractions of its size), where openbox picks
    // the edges it resizes by, to past the screen's edges: the pointer stops at the edge, the window goes on beyond.
    void drag (juce::Component& window, juce::Rectangle<int> screen, juce::Point<float> from, bool down)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto area = displays.logicalToPhysical (window.getScreenBounds());
        const juce::Point<int> start (area.getX() + juce::roundToInt ((float) area.getWidth() * from.x),
                                      area.getY() + juce::roundToInt ((float) area.getHeight() * from.y));
        const juce::Point<int> end (screen.getRight() + 40, down ? screen.getBottom() + 40 : start.y);

        juce::StringArray arguments { "xdotool", "mousemove", text (start.x), text (start.y), "sleep", "0.2",
                                      "keydown", "alt", "mousedown", "3", "sleep", "0.2" };

        for (int step = 1; step <= 8; ++step)
            arguments.addArray ({ "mousemove", text (start.x + (end.x - start.x) * step / 8),
                                  text (start.y + (end.y - start.y) * step / 8), "sleep", "0.1" });

        // Held still a while before letting go, as a user does: the window manager puts the window back where its
        // drag has it when the button goes up.
        arguments.addArray ({ "sleep", "1.5", "mouseup", "3", "keyup", "alt" });
        runClient (arguments);
    }

    void reportWindow (ZelkAudioProcessorEditor& editor, juce::DocumentWindow& window, const WindowWatch& watch,
                       const std::string& step)
    {
        watch.report (step);
        // Time enough for every paint the change asks for; no input comes meanwhile.
        dispatchFor (1000);
        const auto placement = watch.settle (step);

        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto toolkit = displays.logicalToPhysical (window.getScreenBounds());
        printArea ("SCREEN", displays.logicalToPhysical (displays.getDisplayForRect (window.getScreenBounds())->userArea));
        printArea ("FRAME", placement.frameArea());
        printArea ("WINDOW", placement.window);
        printArea ("TOOLKIT", toolkit);
        printArea ("EDITOR", displays.logicalToPhysical (editor.getScreenBounds()));

        auto* content = window.getContentComponent();
        const auto room = displays.logicalToPhysical (content->getScreenBounds().withTop (editor.getScreenY()));
        printArea ("ROOM", room);

        // The whole of the window the X server has, however large the toolkit believes it is.
        const auto [differing, all] = compareWithScreen (window, placement.window.withZeroOrigin());
        std::cout << "PICTURE " << differing << ' ' << all << std::endl;

        const ScreenPicture screen (window, placement.window.withZeroOrigin());
        const auto bare = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        const auto editorInWindow = window.getLocalArea (&editor, editor.getLocalBounds());
        // Inside the window's border, below the notice bar, as far as the X server's window reaches.
        const auto border = window.getContentComponentBorder();
        const auto below = juce::Rectangle<int>::leftTopRightBottom (
            border.getLeft(), editorInWindow.getY(), placement.window.getWidth() - border.getRight(),
            placement.window.getHeight() - border.getBottom());
        int barePixels = 0;

        for (int y = below.getY(); y < below.getBottom(); ++y)
            for (int x = below.getX(); x < below.getRight(); ++x)
                if (! editorInWindow.contains (x, y) && ScreenPicture::near (screen.at (x, y), bare, 3))
                    ++barePixels;

        std::cout << "BARE " << barePixels << std::endl;
    }

    void run (juce::StandaloneFilterWindow& window, const std::vector<Step>& steps)
    {
        auto* processor = window.getAudioProcessor();
        auto* editor = processor != nullptr ? dynamic_cast<ZelkAudioProcessorEditor*> (processor->getActiveEditor())
                                            : nullptr;

        if (editor == nullptr)
            throw TrialFailed { "the Standalone's window holds no product editor" };

        for (int waited = 0; editor->getPluginWindowHandler() == nullptr && waited < settleLimitMs; waited += 10)
            dispatchFor (10);

        if (editor->getPluginWindowHandler() == nullptr)
            throw TrialFailed { "the editor made no window handler" };

        const WindowWatch watch (window);
        // Past the handler's own checks after opening, which may still move the window.
        dispatchFor (2500);
        watch.report ("opened");

        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto screen = displays.logicalToPhysical (displays.getDisplayForRect (window.getScreenBounds())->totalArea);
        const auto windowId = juce::String ((juce::int64) (juce::pointer_sized_int) window.getPeer()->getNativeHandle());

        for (const auto& step : steps)
        {
            if (step.name == "drag")
                drag (window, screen, { 0.75f, 0.75f }, true);
            else if (step.name == "drag-right")
                drag (window, screen, { 0.85f, 0.5f }, false);
            else if (step.name == "window-size")
                runClient ({ "xdotool", "windowsize", windowId, text (step.size.x), text (step.size.y) });
            else
                editor->setSize (step.size.x, step.size.y);

            reportWindow (*editor, window, watch,
                          step.name + (step.size.isOrigin() ? "" : "-" + std::to_string (step.size.x) + "x"
                                                                      + std::to_string (step.size.y)));
        }
    }
}

int main (int argc, char** argv)
{
    std::vector<Step> steps;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);

        if (argument == "--drag" || argument == "--drag-right")
            steps.push_back ({ argument.substr (2), {} });
        else if ((argument == "--window-size" || argument == "--editor-size") && i + 2 < argc)
        {
            steps.push_back ({ argument.substr (2), { std::atoi (argv[i + 1]), std::atoi (argv[i + 2]) } });
            i += 2;
        }
        else
        {
            std::cerr << "hush-standalone-window-trial: unknown argument " << argument << '\n';
            return 2;
        }
    }

    hush::test::tolerateXErrors();
    juce::ScopedJuceInitialiser_GUI gui;
    int status = 0;

    {
        // As JUCE's Standalone application makes its window, without stored settings.
        juce::StandaloneFilterWindow window (
            "Hush - Sway Machine",
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), nullptr,
            false);
        window.setVisible (true);

        try
        {
            run (window, steps);
        }
        catch (const TrialFailed& failure)
        {
            std::cerr << "hush-standalone-window-trial: " << failure.message << '\n';
            status = 2;
        }
    }

    return status;
}
