#pragma once

#include "ArrowButton.h"
#include "PresetBrowser.h"
#include "PresetFileDialogs.h"
#include "PresetIconButton.h"
#include "PresetsBgOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class ZelkAudioProcessor;
namespace ZelkAudio { class SystemOpener; }

namespace ZelkPresetMenu
{
    /** The preset manager and the preset bar component: where presets live, the factory presets, the sorted preset
        list, which preset is current and whether the sound changed since it was loaded, saving and loading preset
        files through the processor's state, and stepping to the previous or next preset. The processor creates
        it and owns it for its whole life; an editor shows it while it is open. Whatever reaches the desktop (and
        with it the display) is shown or made only once an editor holds the bar. */
    class Presets : public juce::Component,
                    public juce::AudioProcessorValueTreeState::Listener,
                    public juce::ValueTree::Listener,
                    private juce::Timer
    {
    public:
        /** Installs the factory presets when they are missing and reads the preset list. Runs on the thread that
            creates the processor and touches no parameter. */
        Presets (ZelkAudioProcessor& processor, const juce::String& initialPresetPath);
        ~Presets() override;

        /** Starts tracking changes of every host parameter, once the parameter state has its tree. */
        void connectAPVTSListener (juce::AudioProcessorValueTreeState& parameters);

        /** Reads the preset list from the disk again. */
        void refreshPresetList();
        /** A copy of the sorted preset list. */
        juce::Array<juce::File> getPresetFiles() const;

        /** Opens the "Save Preset" dialog; the state is saved when it closes. Message thread. */
        void saveCurrentStateAsPreset();
        /** Saves the current state as the chosen file (the save dialog's answer; an empty file does nothing, and a
            name of spaces only opens the dialog again in its folder). A name without the preset extension gets it,
            and replacing an existing file of that name is asked first. Message thread. */
        void writePresetFile (const juce::File& chosenFile);

        /** Loads a preset file through the processor's state; direct does it now on this thread, otherwise the work
            is posted to the message thread, where a missing file opens the "Load Preset" dialog instead. */
        void loadCurrentStateFromPreset (juce::File file, bool direct);
        /** Reads and applies one preset file on this thread. A file that is not a preset changes nothing and
            fails with the reason. */
        juce::Result readPresetFile (const juce::File& file);

        /** The position of the current preset in the list, or 0 when it is not in it. */
        int indexOfCurrentPreset() const;
        /** The preset whose last load failed since a preset was last made current; empty when none did. Any
            thread. */
        juce::File getFailedPreset() const;
        /** Posts the load of the preset at index; an index outside the list posts an empty file, which opens the
            "Load Preset" dialog. */
        void loadPresetAtIndex (int index);
        /** Steps to the previous or next preset of the list, wrapping at both ends; from the preset whose load
            just failed, if any, else from the current one. */
        void loadPreviousPreset();
        void loadNextPreset();

        /** Shows the presets folder in the file manager; tells the user where it is when the desktop cannot. */
        void revealPresetsFolder();
        /** Tells the user that an action failed, in the bar's alert. */
        void showFailure (const juce::String& title, const juce::String& message);

        /** The preset file last loaded or saved; empty until then. Any thread. */
        juce::File getCurrentPresetFile() const;
        /** Makes file the current preset, and the one the arrows step from. Any thread. */
        void setCurrentPresetFile (const juce::File& file);

        /** Replaces the file dialogs (tests use a fake). */
        void setFileDialogs (std::unique_ptr<PresetFileDialogs> dialogs);
        /** Replaces the desktop opener (tests use a fake). */
        void setSystemOpener (std::unique_ptr<ZelkAudio::SystemOpener> opener);

        /** Marks the current preset as modified. Runs on whichever thread changes a parameter, the audio thread
            among them: only atomic flags change here. */
        void parameterChanged (const juce::String& parameterID, float newValue) override;
        /** The same for a change of a kernel-internal value. */
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

        /** Keeps the bar up to date while it is part of an editor, and closes the browser when the bar leaves it. */
        void parentHierarchyChanged() override;
        /** True while the bar polls for what it shows: inside an editor, once the editor's own thread runs the
            message queue. */
        bool isPolling() const noexcept { return isTimerRunning(); }

        //==============================================================================
        // The bar: name field with save and manage buttons, previous and next arrows, and the browser it opens.

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseMove (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

        /** True opens the browser, its backdrop and its close button in the bar's parent; false closes them. */
        void showPresetBrowser (bool show);
        /** Closes the browser; does nothing while the bar has no parent. */
        void hidePresetBrowser();
        /** True while the browser is open in the bar's parent. */
        bool isPresetBrowserShowing() const;
        /** The browser, made on first use: its scroll view reaches the desktop, and with it the display, which an
            instance without an editor never opens. Message thread. */
        PresetBrowser::Browser& getBrowser();
        /** The backdrop, the browser and its close button while the browser is open; none while it is closed. */
        std::vector<juce::Component*> getOpenBrowserParts();

        /** Enables the undo and redo buttons as the parameter bridge's undo manager allows. Message thread. */
        void updateUndoRedoButtons();

        /** The text the name field shows: "PRESETS", or the current preset's name with "*" once it was changed. */
        juce::String getDisplayedName() const;
        /** The name font's height for the text of a bar of this size, shrunk until it fits the name field. */
        float fittedNameFontHeight (const juce::String& text) const;

        /** The browser's close button, which lives in the bar's parent while the browser is open. */
        class CloseButton : public juce::Button
        {
        public:
            CloseButton();
            ~CloseButton() override;
            void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

            std::unique_ptr<juce::Drawable> normalIcon, highlightIcon;
        };

        juce::File presetsFolder;
        /** The current preset, for the processor's state code until it reads getCurrentPresetFile(). Written only
            under the same lock as through setCurrentPresetFile(). */
        juce::File currentPresetFile;
        /** A host parameter or a kernel-internal value changed since the current preset was loaded or saved. */
        std::atomic<bool> currentPresetModified { false };
        juce::String presetExtension;
        juce::String initialPresetPath;
        /** True until the processor's state restore first receives a saved session or a preset of this program. */
        std::atomic<bool> initialPresetPending { true };

        // The bar's parts; they need the store members above. They show only once an editor holds the bar.
        std::unique_ptr<PresetsBgOverlay> browserOverlay;
        SavePresetButton saveButton;
        ManagePresetsButton manageButton;
        ArrowButton undoButton { 0 }, redoButton { 1 }, previousButton { 2 }, nextButton { 3 };
        /** The name field, set by resized. */
        juce::Rectangle<int> nameArea;
        std::atomic<bool> nameHovered { false };
        std::atomic<bool> namePressed { false };
        /** Opacity of the name field's fill. */
        float backgroundAlpha = 1.0f;
        juce::Colour backgroundColour { 0xff1a1a1a };
        /** Name text and outline. */
        juce::Colour textColour { 0xffb3b3b3 };
        /** The y in the parent where the browser starts: the editor sets the height of its top band. */
        int browserTop = -999;
        CloseButton closeButton;

    private:
        void openSaveDialog (const juce::File& start);
        void loadNow (const juce::File& file, bool direct);
        void openLoadDialog();
        void writePresetFileNow (const juce::File& target);
        juce::File dialogStartLocation() const;
        void requestRepaint (bool relayoutParent) noexcept;
        void timerCallback() override;
        void setUpBar();
        // Shows the buttons, once an editor holds the bar.
        void showBarParts();
        std::array<juce::Button*, 6> barButtons();
        void requestUndoRedoUpdate();
        void applyPendingUndoRedoUpdate();
        void closeBrowserParts();
        void setFailedPreset (const juce::File& file);
        // The position of file in the list, preferring its exact path; -1 when it is not in it.
        int indexInPresetList (const juce::File& file) const;
        int indexOfSteppingOrigin() const;

        ZelkAudioProcessor& processor;
        juce::ValueTree internalsTree;

        juce::CriticalSection currentPresetLock;
        // Guarded by currentPresetLock, like currentPresetFile.
        juce::File failedPreset;
        juce::CriticalSection presetListLock;
        juce::Array<juce::File> presetFiles;

        std::unique_ptr<PresetFileDialogs> fileDialogs;
        std::unique_ptr<ZelkAudio::SystemOpener> systemOpener;
        std::unique_ptr<PresetBrowser::Browser> browser;

        // Set from any thread; the message-thread timer turns them into a repaint and a layout of the parent.
        std::atomic<bool> repaintPending { false };
        std::atomic<bool> layoutPending { false };
        // Set when the undo and redo buttons wait for a thread that may touch them.
        std::atomic<bool> undoRedoUpdatePending { false };

        JUCE_DECLARE_WEAK_REFERENCEABLE (Presets)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Presets)
    };
}
