#include "PresetFileDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
            // As the toolkit shows an alert, but placed by placeAlert. The toolkit centres it on the window: larger
            // than a small editor, it hid the window's title bar, and it could reach past the screen's top edge.
            void showAlert (const juce::MessageBoxOptions& options, std::function<void (int)> done)
            {
                auto* editor = bar.isShowing() ? bar.getParentComponent() : nullptr;
                auto& look = editor != nullptr ? editor->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
                std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow (options.getTitle(), options.getMessage(),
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

            static void launch (juce::FileChooser& chooser, int flags, FileCallback done)
            {
                // The chooser is owned here and outlives its own callback; a newer one of the same kind deletes it
                // and with it the pending answer.
                chooser.launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& closed)
                {
                    done (closed.getResult());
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

    juce::Rectangle<int> PresetFileDialogs::placeAlert (juce::Rectangle<int> alert, juce::Rectangle<int> editorOnScreen,
                                                        juce::Rectangle<int> screenArea)
    {
        // The toolkit keeps its own alerts this far inside the screen's edges.
        constexpr int margin = 12;

        return alert.withPosition (editorOnScreen.getCentreX() - alert.getWidth() / 2, editorOnScreen.getY())
            .constrainedWithin (screenArea.reduced (margin));
    }
}
