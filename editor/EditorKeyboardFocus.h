#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ZelkAudio
{
    /** Where the keyboard focus goes inside a plug-in editor, and the mark that shows it. A click leaves the focus
        only with a control that takes typing; anywhere else the editor takes it, so that Return and space go on to
        the host instead of working the last switch reached. Focus that stops on the window holding the editor (as
        a window manager gives a new window the focus) comes down to the editor, so that Tab starts the round of
        controls at once. The control that Tab or Shift-Tab brought the focus to wears a mark until the focus leaves
        it or the mouse is used. The editor owns one; message thread. */
    class EditorKeyboardFocus : private juce::FocusChangeListener,
                                private juce::MouseListener,
                                private juce::KeyListener
    {
    public:
        explicit EditorKeyboardFocus (juce::Component& editor);
        ~EditorKeyboardFocus() override;

        /** The editor's traverser: the round of controls as the toolkit makes it, but a component that wants no
            focus and is clicked passes the focus up to the editor instead of handing it to its first control. */
        static std::unique_ptr<juce::ComponentTraverser> createTraverser();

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
        void updateMark();

        struct MarkLook;

        juce::Component& editor;
        MarkLook* look = nullptr;
        juce::FocusOutline mark;
        juce::Component::SafePointer<juce::Component> markedComponent;
        // Set by Tab and Shift-Tab, cleared by any press of a mouse button inside the editor.
        bool focusMovedByKeyboard = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorKeyboardFocus)
    };
} // namespace ZelkAudio
