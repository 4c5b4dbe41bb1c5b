#include "PresetFileDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace ZelkPresetMenu
{
    namespace
    {
        class NativePresetFileDialogs : public PresetFileDialogs
        {
        public:
            explicit NativePresetFileDialogs (juce::Component& presetBar) : bar (presetBar) {}

            void chooseFileToSave (const juce::File& start, const juce::String& pattern, FileCallback done) override
            {
                saveChooser = std::make_unique<juce::FileChooser> ("Save Preset", start, pattern, true);
                launch (*saveChooser,
                        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::warnAboutOverwriting,
                        std::move (done));
            }

            void chooseFileToLoad (const juce::File& start, const juce::String& pattern, FileCallback done) override
            {
                loadChooser = std::make_unique<juce::FileChooser> ("Load Preset", start, pattern, true);
                launch (*loadChooser,
                        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::filenameBoxIsReadOnly,
                        std::move (done));
            }

            void confirmOverwrite (const juce::File& file, std::function<void (bool)> done) override
            {
                const auto options = juce::MessageBoxOptions()
                                         .withIconType (juce::MessageBoxIconType::WarningIcon)
                                         .withTitle ("Replace Preset?")
                                         .withMessage ("\"" + file.getFileName() + "\" already exists in "
                                                       + file.getParentDirectory().getFullPathName()
                                                       + ". Do you want to replace it?")
                                         .withButton ("Replace")
                                         .withButton ("Cancel");

                // With two buttons the first answers 1 and the second 0.
                showAlert (options, [done = std::move (done)] (int result) { done (result == 1); });
            }

            void showFailure (const juce::String& title, const juce::String& message) override
            {
                showAlert (juce::MessageBoxOptions()
                               .withIconType (juce::MessageBoxIconType::WarningIcon)
                               .withTitle (title)
                               .withMessage (message)
                               .withButton ("OK"),
                           nullptr);
            }

        private:
            // As the toolkit shows an alert, but placed by placeAlert and with its text wrapped to fit. The toolkit
            // centres it on the window: larger than a small editor, it hid the window's title bar, and it could
            // reach past the screen's top edge.
            void showAlert (const juce::MessageBoxOptions& options, std::function<void (int)> done)
            {
                auto* editor = bar.isShowing() ? bar.getParentComponent() : nullptr;
                auto& look = editor != nullptr ? editor->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
                const auto message = wrapText (options.getMessage(), look.getAlertWindowMessageFont(),
                                               (float) alertTextRoom (editor));
                std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow (options.getTitle(), message,
                                                                                  options.getButtonText (0),
                                                                                  options.getButtonText (1),
                                                                                  options.getButtonText (2),
                                                                                  options.getIconType(),
                                                                                  options.getNumButtons(), editor));

                if (editor != nullptr)
                {
                    const auto editorOnScreen = editor->getScreenBounds();

                    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorOnScreen))
                        alert->setBounds (placeAlert (alert->getBounds(), editorOnScreen, display->userArea));
                }

                alert->enterModalState (true, done != nullptr ? juce::ModalCallbackFunction::create (std::move (done)) : nullptr,
                                        true);
                alert.release();
            }

            // The widest line of text an alert shows whole. The toolkit makes an alert at most 70 % as wide as the
            // screen it starts on and draws its text beside an 80-pixel icon, with 40 pixels of margins: a longer
            // line (a 300-character file name, which has no space to break at) ran past its right edge.
            static int alertTextRoom (const juce::Component* editor)
            {
                const auto& displays = juce::Desktop::getInstance().getDisplays();
                auto screenWidth = std::numeric_limits<int>::max();

                for (const auto* display : { displays.getPrimaryDisplay(),
                                             editor != nullptr ? displays.getDisplayForRect (editor->getScreenBounds()) : nullptr })
                    if (display != nullptr)
                        screenWidth = juce::jmin (screenWidth, display->userArea.getWidth());

                if (screenWidth == std::numeric_limits<int>::max())
                    return screenWidth;

                constexpr int iconAndMargins = 120, spare = 10;
                return juce::jmax (100, (int) ((float) screenWidth * 0.7f) - iconAndMargins - spare);
            }

            void launch (juce::FileChooser& chooser, int flags, FileCallback done)
            {
                // The chooser is owned here and outlives its own callback; a newer one of the same kind deletes it
                // and with it the pending answer.
                chooser.launchAsync (flags, [this, done = std::move (done)] (const juce::FileChooser& closed)
                {
                    repaintWhatTheDialogCovered();
                    done (closed.getResult());
                });
            }

            // The window manager takes a closed dialog's frame away a moment after the dialog has gone, and the
            // toolkit can leave the exposure that follows unhandled: it reads the event from the display during a
            // round trip of its own and then waits for the next one, so the window behind kept the closed dialog's
            // picture while the alert that followed stood over it, until any input came (3 of 8 saves that failed,
            // under openbox). The window holding the bar is repainted once the dialog has gone, and again for a
            // window manager that takes longer.
            void repaintWhatTheDialogCovered()
            {
                if (! bar.isShowing())
                    return;

                juce::Component::SafePointer<juce::Component> window (bar.getTopLevelComponent());

                for (const int delayMs : { 0, 100, 500 })
                    juce::Timer::callAfterDelay (delayMs, [window]
                    {
                        if (window != nullptr)
                            window->repaint();
                    });
            }

            juce::Component& bar;
            std::unique_ptr<juce::FileChooser> saveChooser, loadChooser;
        };
    }

    std::unique_ptr<PresetFileDialogs> PresetFileDialogs::createNative (juce::Component& bar)
    {
        return std::make_unique<NativePresetFileDialogs> (bar);
    }

    juce::String PresetFileDialogs::wrapText (const juce::String& text, const juce::Font& font, float width)
    {
        // Breaks are only added: every character of a name stays, its spaces included.
        juce::String wrapped;
        float lineWidth = 0.0f;

        const auto breakLine = [&]
        {
            wrapped << "\n";
            lineWidth = 0.0f;
        };

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            // The next run of spaces, or of anything else.
            const bool spaces = *p == ' ';
            auto end = p;

            while (! end.isEmpty() && *end != '\n' && (*end == ' ') == spaces)
                ++end;

            if (end == p)
            {
                breakLine();
                ++p;
                continue;
            }

            const juce::String run (p, end);
            p = end;
            const auto runWidth = font.getStringWidthFloat (run);

            // Spaces at the end of a line show nothing, so they never move on to the next one.
            if (spaces || lineWidth + runWidth <= width)
            {
                wrapped << run;
                lineWidth += runWidth;
                continue;
            }

            if (lineWidth > 0.0f)
                breakLine();

            // A word wider than a whole line is broken between its characters.
            for (auto c = run.getCharPointer(); ! c.isEmpty(); ++c)
            {
                const auto character = juce::String::charToString (*c);
                const auto characterWidth = font.getStringWidthFloat (character);

                if (lineWidth > 0.0f && lineWidth + characterWidth > width)
                    breakLine();

                wrapped << character;
                lineWidth += characterWidth;
            }
        }

        return wrapped;
    }

    juce::Rectangle<int> PresetFileDialogs::placeAlert (juce::Rectangle<int> alert, juce::Rectangle<int> editorOnScreen,
                                                        juce::Rectangle<int> screenArea)
    {
        // The toolkit keeps its own alerts this far inside the screen's edges.
        constexpr int margin = 12;

        return alert.withPosition (editorOnScreen.getCentreX() - alert.getWidth() / 2, editorOnScreen.getY())
            .constrainedWithin (screenArea.reduced (margin));
    }
}
