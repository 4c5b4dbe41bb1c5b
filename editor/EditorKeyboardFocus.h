#pragma once

#include "editor/KeyboardRound.h"
#include "platform/WindowKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ZelkAudio
{
    /** Where the keyboard focus goes inside a plug-in editor, and the mark that shows it. The editor takes the focus
        once it is on screen. A click leaves the focus only with a control that takes typing; anywhere else the
        editor takes it, so that Return and space go on to the host instead of working the last switch reached.
        Focus that stops on the window holding the editor (as a window manager gives a new window the focus) comes
        down to the editor, so that Tab starts the round of controls at once. Tab and Shift-Tab go round the
        controls the user can see (KeyboardRound); the control they reach wears a mark until the focus leaves it or
        the mouse is used. The editor owns one; message thread. */
    class EditorKeyboardFocus : private juce::FocusChangeListener,
                                private juce::MouseListener,
                                private juce::KeyListener,
                                private juce::ComponentListener,
                                private juce::AsyncUpdater
    {
    public:
        explicit EditorKeyboardFocus (juce::Component& editor);
        ~EditorKeyboardFocus() override;

        /** The editor's traverser: it walks the round (see KeyboardRound::createTraverser). */
        std::unique_ptr<juce::ComponentTraverser> createTraverser() const { return round.createTraverser(); }

        /** Tells the round how to find the page open over the editor (see KeyboardRound::OpenPage). */
        void setOpenPage (KeyboardRound::OpenPage finder) { round.setOpenPage (std::move (finder)); }

        /** Replaces the window system's keyboard (tests use a fake). */
        void setWindowKeyboard (std::unique_ptr<WindowKeyboard> keyboard);

        /** One try at the focus the editor takes as it opens, made while the editor is showing; true once that is
            settled and no try is needed any more. In a host the editor is often shown before the host's window can
            take the focus (it maps the editor's window before its own), so the editor tries again until the window
            system has given it the focus, for openingFocusTime after the first try at most. It takes the focus
            only while it is in the host's window (or in none), and no more once the user has clicked, the focus has
            gone to another program's window after reaching the host's, or the editor has had it. */
        bool takeOpeningFocus();

        /** How long after its first try the editor keeps trying to take the focus as it opens. */
        static constexpr juce::uint32 openingFocusTime = 3000;

        /** Gives a key that nothing in the editor used to the host's window; true when it went there. */
        bool passToHost (const juce::KeyPress& key);

        /** The control wearing the mark, or null. */
        juce::Component* getMarkedComponent() const noexcept { return markedComponent.getComponent(); }

        /** The mark's colour; the product gives it the colour of its panel's lit lamps. */
        void setMarkColour (juce::Colour colour);

        /** Whether the focus may stay on a component after a click: one that takes typing. */
        static bool takesTyping (const juce::Component& component);

    private:
        void globalFocusChanged (juce::Component* focused) override;
        void mouseDown (const juce::MouseEvent& event) override;
        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
        void componentChildrenChanged (juce::Component&) override;
        void handleAsyncUpdate() override;
        void updateMark();
        void settleOpeningFocus();

        struct MarkLook;

        // Any press of a mouse button in this program while the editor is still taking the focus as it opens.
        struct ClickWatcher : juce::MouseListener
        {
            void mouseDown (const juce::MouseEvent&) override { clicked = true; }
            bool clicked = false;
        };

        juce::Component& editor;
        KeyboardRound round;
        std::unique_ptr<WindowKeyboard> windowKeyboard;
        MarkLook* look = nullptr;
        juce::FocusOutline mark;
        juce::Component::SafePointer<juce::Component> markedComponent;
        // Set by Tab and Shift-Tab, cleared by any press of a mouse button inside the editor.
        bool focusMovedByKeyboard = false;

        ClickWatcher clickWatcher;
        bool openingFocusStarted = false, openingFocusSettled = false, focusReachedHost = false;
        juce::uint32 openingFocusStart = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorKeyboardFocus)
    };
} // namespace ZelkAudio
