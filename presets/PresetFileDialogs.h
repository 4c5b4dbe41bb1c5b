#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ZelkPresetMenu
{
    /** The dialogs through which the user picks preset files and hears about what went wrong. Behind an interface so
        saving and loading can be tested without a desktop; the preset manager owns one. Every call returns at
        once and answers later on the message thread. */
    class PresetFileDialogs
    {
    public:
        /** Receives the chosen file, or an empty file when the dialog was cancelled. */
        using FileCallback = std::function<void (const juce::File&)>;

        virtual ~PresetFileDialogs() = default;

        /** The "Save Preset" dialog, starting at start and offering files matching pattern; a new one closes the
            previous. The dialog warns before an existing file it shows is overwritten. */
        virtual void chooseFileToSave (const juce::File& start, const juce::String& pattern, FileCallback done) = 0;
        /** The "Load Preset" dialog, the same way, for an existing file. */
        virtual void chooseFileToLoad (const juce::File& start, const juce::String& pattern, FileCallback done) = 0;
        /** Asks whether an existing file may be replaced; done receives true only when the user agreed. */
        virtual void confirmOverwrite (const juce::File& file, std::function<void (bool replace)> done) = 0;
        /** Tells the user that an action failed and why. */
        virtual void showFailure (const juce::String& title, const juce::String& message) = 0;

        /** JUCE's native file choosers and alert windows. The alerts stand over the editor that shows bar, when
            one does. */
        static std::unique_ptr<PresetFileDialogs> createNative (juce::Component& bar);

        /** Where an alert of the given bounds goes for an editor at editorOnScreen on a screen whose usable area
            is screenArea: centred over the editor from its top edge down, so that the title bar of the window
            holding the editor stays in sight, and always whole on the screen. */
        static juce::Rectangle<int> placeAlert (juce::Rectangle<int> alert, juce::Rectangle<int> editorOnScreen,
                                                juce::Rectangle<int> screenArea);

        /** text with its lines broken so that none is wider than width in font: between words, and inside a word
            that is wider than a whole line. The line breaks of text stay. */
        static juce::String wrapText (const juce::String& text, const juce::Font& font, float width);

    protected:
        PresetFileDialogs() = default;

    private:
        JUCE_DECLARE_NON_COPYABLE (PresetFileDialogs)
    };
}
