// Opens the product editor in a top-level window of its own, as the Standalone does, under whatever window manager
// runs on $DISPLAY; changes the editor's size through the window-size panel and directly, and prints where the
// window stands after each change, read from the X server in physical pixels:
//
//     STEP <name> <x> <y> <width> <height> <frame left> <frame top>
//
// (the frame margins are how far the window manager's frame reaches left of and above the window). Exits with 2
// when no window manager takes the window over or it does not settle. Used by WindowUnderWindowManagerTest.
//
// With --stored, the editor opens with that size remembered; the trial lets it settle, then prints, after the step
// "opened", the usable area of the screen, the frame's and the editor's screen areas, and the size the bounds file
// holds, and ends:
//
//     SCREEN <x> <y> <width> <height>
//     FRAME <x> <y> <width> <height>
//     EDITOR <x> <y> <width> <height>
//     STORED <width> <height>
//
// With --typed, the size is typed into the window-size panel's size box after "Fixed" is chosen, confirmed with
// Return, and once the window has settled and the toolkit has had time to paint, the trial prints how many of the
// editor's pixels on the screen differ from the editor drawn at that size, and ends:
//
//     PICTURE <differing pixels> <pixels>
//
//     hush-window-trial [--native-title-bar] [--stored <width> <height>] [--typed <text>]

#include "editor/WindowSizeManager.h"
#include "editor/ZelkAudioProcessorEditor.h"
#include "engine/HushSwayMachineAudioProcessor.h"
#include "support/TolerateXErrors.h"
#include "tests/editor/WindowTrialSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

using namespace hush::trial;

namespace
{
    class TrialWindow : public juce::DocumentWindow
    {
    public:
        TrialWindow (juce::Component& content, bool nativeTitleBar)
            : juce::DocumentWindow ("Hush window trial", juce::Colours::darkgrey, juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (nativeTitleBar);
            // Like the Standalone's window: it follows the editor's size.
            setContentNonOwned (&content, true);
            setTopLeftPosition (300, 200);
            setVisible (true);
        }

        void closeButtonPressed() override {}
    };

    std::optional<juce::Point<int>> storedSize;
    std::optional<std::string> typedSize;

    void reportWholeWindow (ZelkAudioProcessorEditor& editor, juce::Component& window)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto frames = ZelkAudio::WindowFrames::createDefault();
        const auto placement = frames->find (window.getPeer()->getNativeHandle());

        if (! placement.has_value())
            throw TrialFailed { "the window manager let the window go" };

        printArea ("SCREEN", displays.logicalToPhysical (displays.getDisplayForRect (window.getScreenBounds())->userArea));
        printArea ("FRAME", placement->frameArea());
        printArea ("EDITOR", displays.logicalToPhysical (editor.getScreenBounds()));

        const auto fields = juce::StringArray::fromTokens (
            ZelkAudioProcessorEditor::getWindowSettingsFile().loadFileAsString(), " ", "");
        std::cout << "STORED " << fields[2] << ' ' << fields[3] << std::endl;
    }

    // Types text into the panel's size box as a user does: a click opens its text editor, Return confirms.
    void typeIntoSizeBox (ZelkAudio::WindowSizeManager& panel, const std::string& text)
    {
        panel.sizeBox.showEditor();
        auto* label = dynamic_cast<juce::Label*> (panel.sizeBox.getChildComponent (0));
        auto* textEditor = label != nullptr ? label->getCurrentTextEditor() : nullptr;

        if (textEditor == nullptr)
            throw TrialFailed { "the size box opened no text editor" };

        textEditor->selectAll();
        textEditor->insertTextAtCaret (juce::String::fromUTF8 (text.c_str()));
        textEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    void run (ZelkAudioProcessorEditor& editor, juce::Component& window)
    {
        const WindowWatch trial (window);

        for (int waited = 0; editor.getPluginWindowHandler() == nullptr && waited < settleLimitMs; waited += 10)
            dispatchFor (10);

        if (editor.getPluginWindowHandler() == nullptr)
            throw TrialFailed { "the editor made no window handler" };

        if (storedSize.has_value())
        {
            // Past the time the handler gives the window manager to frame the window, and the save countdown:
            // on a busy machine the window may stand still for a while before its frame is known.
            dispatchFor (2500);
            trial.report ("opened");
            reportWholeWindow (editor, window);
            return;
        }

        trial.report ("opened");

        editor.showWindowSizePage();
        auto* page = editor.getWindowSizePage();
        auto* panel = page != nullptr ? dynamic_cast<ZelkAudio::WindowSizeManager*> (page->getChildComponent (0))
                                      : nullptr;

        if (panel == nullptr)
            throw TrialFailed { "no window-size panel" };

        for (int waited = 0; ! panel->isInitialised() && waited < settleLimitMs; waited += 10)
            dispatchFor (10);

        panel->buttonClicked (&panel->fixedToggle);
        trial.report ("fixed");

        if (typedSize.has_value())
        {
            const auto widthBefore = editor.getWidth();
            typeIntoSizeBox (*panel, *typedSize);

            // The size box hands the text on through the message queue.
            for (int waited = 0; editor.getWidth() == widthBefore && waited < settleLimitMs; waited += 10)
                dispatchFor (10);

            trial.report ("typed");
            // Time enough for every paint the change asks for; no input comes meanwhile.
            dispatchFor (1000);
            const auto [differing, all] = compareWithScreen (window, window.getLocalArea (&editor, editor.getLocalBounds()));
            std::cout << "PICTURE " << differing << ' ' << all << std::endl;
            return;
        }

        for (const auto* percent : { "125", "100", "150", "75", "100" })
        {
            panel->sizeBox.setText (juce::String (percent) + "%", juce::dontSendNotification);
            panel->applySizeFromComboBox();
            trial.report (std::string ("panel-") + percent);
        }

        // As the resizer corner or a host does it.
        editor.setSize (900, 366);
        trial.report ("editor-resize");
    }
}

int main (int argc, char** argv)
{
    bool nativeTitleBar = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);

        if (argument == "--native-title-bar")
            nativeTitleBar = true;
        else if (argument == "--stored" && i + 2 < argc)
        {
            storedSize = juce::Point<int> (std::atoi (argv[i + 1]), std::atoi (argv[i + 2]));
            i += 2;
        }
        else if (argument == "--typed" && i + 1 < argc)
        {
            typedSize = argv[++i];
        }
    }

    hush::test::tolerateXErrors();
    juce::ScopedJuceInitialiser_GUI gui;
    int status = 0;

    if (storedSize.has_value())
    {
        const auto settings = ZelkAudioProcessorEditor::getWindowSettingsFile();
        settings.getParentDirectory().createDirectory();
        settings.replaceWithText ("0 0 " + juce::String (storedSize->x) + " " + juce::String (storedSize->y));
    }

    {
        HushSwayMachineAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
        auto* editor = dynamic_cast<ZelkAudioProcessorEditor*> (created.get());

        if (editor == nullptr)
        {
            std::cerr << "hush-window-trial: the processor made no product editor\n";
            return 2;
        }

        {
            TrialWindow window (*editor, nativeTitleBar);

            try
            {
                run (*editor, window);
            }
            catch (const TrialFailed& failure)
            {
                std::cerr << "hush-window-trial: " << failure.message << '\n';
                status = 2;
            }

            window.clearContentComponent();
        }

        processor.editorBeingDeleted (created.get());
    }

    return status;
}
