#include "PresetFileDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZelkPresetMenu
{
    namespace
    {
        class NativePresetFileDialogs : public PresetFileDialogs
        {
        public:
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
                juce::AlertWindow::showAsync (options, [done = std::move (done)] (int result) { done (result == 1); });
            }

            void showFailure (const juce::String& title, const juce::String& message) override
            {
                juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                                  .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                  .withTitle (title)
                                                  .withMessage (message)
                                                  .withButton ("OK"),
                                              nullptr);
            }

        private:
            static void launch (juce::FileChooser& chooser, int flags, FileCallback done)
            {
                // The chooser is owned here and outlives its own callback; a newer one of the same kind deletes it
                // and with it the pending answer.
                chooser.launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& closed)
                {
                    done (closed.getResult());
                });
            }

            std::unique_ptr<juce::FileChooser> saveChooser, loadChooser;
        };
    }

    std::unique_ptr<PresetFileDialogs> PresetFileDialogs::createNative()
    {
        return std::make_unique<NativePresetFileDialogs>();
    }
}
