#include "EditorKeyboardFocus.h"

#include "platform/X11QueuedEvents.h"

namespace ZelkAudio
{
    // A rounded rim inside the control's bounds, so that a control filling its parent (the preset bar's buttons)
    // keeps the whole mark: a pill on a wide control, a ring on a square one.
    struct EditorKeyboardFocus::MarkLook : juce::FocusOutline::OutlineWindowProperties
    {
        juce::Rectangle<int> getOutlineBounds (juce::Component& component) override
        {
            return component.getScreenBounds();
        }

        void drawOutline (juce::Graphics& g, int width, int height) override
        {
            const auto thickness = juce::jlimit (1.5f, 4.0f, (float) juce::jmin (width, height) * 0.08f);
            const auto rim = juce::Rectangle<float> ((float) width, (float) height).reduced (thickness * 0.5f);

            g.setColour (colour);
            g.drawRoundedRectangle (rim, juce::jmin (rim.getWidth(), rim.getHeight()) * 0.5f, thickness);
        }

        juce::Colour colour { 0xffe0e0e0 };
    };

    EditorKeyboardFocus::EditorKeyboardFocus (juce::Component& editorToWatch)
        : editor (editorToWatch),
          round (editorToWatch),
          windowKeyboard (WindowKeyboard::createDefault()),
          mark ([this]
          {
              auto made = std::make_unique<MarkLook>();
              look = made.get();
              return made;
          }())
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        editor.addMouseListener (this, true);
        editor.addKeyListener (this);
        editor.addComponentListener (this);
    }

    EditorKeyboardFocus::~EditorKeyboardFocus()
    {
        if (openingFocusStarted && ! openingFocusSettled)
            juce::Desktop::getInstance().removeGlobalMouseListener (&clickWatcher);

        editor.removeComponentListener (this);
        editor.removeKeyListener (this);
        editor.removeMouseListener (this);
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        mark.setOwner (nullptr);
    }

    void EditorKeyboardFocus::setWindowKeyboard (std::unique_ptr<WindowKeyboard> keyboard)
    {
        windowKeyboard = std::move (keyboard);
    }

    void EditorKeyboardFocus::setMarkColour (juce::Colour colour)
    {
        look->colour = colour;

        if (auto* marked = getMarkedComponent())
        {
            mark.setOwner (nullptr);
            mark.setOwner (marked);
        }
    }

    bool EditorKeyboardFocus::takesTyping (const juce::Component& component)
    {
        if (dynamic_cast<const juce::TextInputTarget*> (&component) != nullptr)
            return true;

        // A combo box whose text can be typed into (the window size) keeps the focus while it is clicked.
        const auto* box = dynamic_cast<const juce::ComboBox*> (&component);
        return box != nullptr && box->isTextEditable();
    }

    void EditorKeyboardFocus::globalFocusChanged (juce::Component* focused)
    {
        // The window that holds the editor took the focus for itself (as it does when the window manager first
        // focuses it): the editor takes it, or Tab would have nowhere to start from.
        if (focused != nullptr && focused != &editor && focused->isParentOf (&editor) && editor.isShowing())
            editor.grabKeyboardFocus();

        updateMark();
    }

    void EditorKeyboardFocus::mouseDown (const juce::MouseEvent& event)
    {
        focusMovedByKeyboard = false;

        // Runs after the clicked component has had the press. A text field that is clicked (to place the caret)
        // keeps the focus; anything else gives it to the editor: a switch Tab reached before, a number box that
        // opens its field only on release, a control the toolkit chose.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        auto* clicked = event.originalComponent;

        // The field clicked, a part of it, or the open field of the label clicked.
        const auto keepsFocus = [&]
        {
            const auto* label = dynamic_cast<juce::Label*> (clicked);
            return takesTyping (*focused) && clicked != nullptr
                   && (focused == clicked || focused->isParentOf (clicked)
                       || (label != nullptr && label->getCurrentTextEditor() == focused));
        };

        if (focused != nullptr && editor.isParentOf (focused) && ! keepsFocus())
            editor.grabKeyboardFocus();

        updateMark();
    }

    bool EditorKeyboardFocus::keyPressed (const juce::KeyPress& key, juce::Component*)
    {
        // Tab with Control or Alt is not a move through the controls: a host may have a use for it.
        const auto modifiers = key.getModifiers();

        if (! key.isKeyCode (juce::KeyPress::tabKey) || modifiers.isCtrlDown() || modifiers.isAltDown()
            || modifiers.isCommandDown())
            return false;

        // The editor moves the focus itself, also out of an open field, whose box would hand it on by the toolkit's
        // own order, to controls out of sight among them.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        auto& from = focused != nullptr && editor.isParentOf (focused) ? *focused : editor;

        juce::Component::SafePointer<juce::Component> next (round.step (from, ! modifiers.isShiftDown()));

        // An open field holds the editor's other controls while it is open (it is modal); as with the toolkit's own
        // Tab, it is closed as a click beside it would close it, keeping what was typed.
        if (next != nullptr && next->isCurrentlyBlockedByAnotherModalComponent())
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->inputAttemptWhenModal();

        if (next != nullptr && ! next->isCurrentlyBlockedByAnotherModalComponent())
        {
            focusMovedByKeyboard = true;
            next->grabKeyboardFocus();

            // What the toolkit does for a box reached by Tab: open its field, so typing goes there at once.
            if (auto* box = dynamic_cast<juce::Label*> (next.getComponent()); box != nullptr && box->isEditableOnSingleClick()
                                                                && ! box->isBeingEdited())
                box->showEditor();
        }

        return true;
    }

    bool EditorKeyboardFocus::passToHost (const juce::KeyPress& key)
    {
        auto* peer = editor.getPeer();
        return peer != nullptr && windowKeyboard != nullptr && windowKeyboard->passToHost (peer->getNativeHandle(), key);
    }

    bool EditorKeyboardFocus::takeOpeningFocus()
    {
        if (openingFocusSettled)
            return true;

        auto* peer = editor.getPeer();

        if (peer == nullptr || windowKeyboard == nullptr)
            return false;

        const auto now = juce::Time::getMillisecondCounter();

        if (! openingFocusStarted)
        {
            openingFocusStarted = true;
            openingFocusStart = now;
            juce::Desktop::getInstance().addGlobalMouseListener (&clickWatcher);
            // From the first moment, so that the first key the user gives the host's shortcuts is known as theirs.
            windowKeyboard->watchKeys (peer->getNativeHandle());
        }

        using Focus = WindowKeyboard::Focus;
        const auto focus = windowKeyboard->findFocus (peer->getNativeHandle());
        const auto held = [&] { return peer->isFocused() && editor.hasKeyboardFocus (true); };

        focusReachedHost = focusReachedHost || focus == Focus::inWindow || focus == Focus::inHost;

        // A click puts the focus where it belongs by itself, and a focus that left the host's window for another
        // was moved on by the user or the host.
        const auto settled = clickWatcher.clicked || (focus != Focus::elsewhere && held())
                             || (focus == Focus::elsewhere && focusReachedHost)
                             || now - openingFocusStart > openingFocusTime;

        if (! settled)
        {
            // Another program's window has it: the editor takes nothing from there, and waits for the host's.
            if (focus == Focus::elsewhere)
                return false;

            // The toolkit asks the window system for the focus only once the window can be seen, and otherwise
            // returns without a word; hence the tries.
            editor.grabKeyboardFocus();

            if (! held())
                return false;
        }

        // The window system's news of the focus it gave the window waits in the toolkit's queue: the toolkit read
        // it off its connection while asking where the focus is. Handled later, it would give the focus back to the
        // window's own component, away from whatever control a key reached meanwhile. Handed over as soon as this
        // call (which may come from within a resize) has returned.
        juce::MessageManager::callAsync ([] { X11QueuedEvents::dispatchWaiting(); });
        settleOpeningFocus();
        return true;
    }

    void EditorKeyboardFocus::settleOpeningFocus()
    {
        if (openingFocusStarted && ! openingFocusSettled)
            juce::Desktop::getInstance().removeGlobalMouseListener (&clickWatcher);

        openingFocusSettled = true;
    }

    void EditorKeyboardFocus::componentChildrenChanged (juce::Component&)
    {
        // A page opening over the editor adds its parts one by one: the focus is looked at once they are all in.
        triggerAsyncUpdate();
    }

    void EditorKeyboardFocus::handleAsyncUpdate()
    {
        // A control a page now covers keeps no focus: Return would work it out of sight.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (focused != nullptr && focused != &editor && editor.isParentOf (focused) && ! round.reaches (*focused)
            && ! takesTyping (*focused))
            editor.grabKeyboardFocus();
    }

    void EditorKeyboardFocus::updateMark()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        const auto wearsMark = focusMovedByKeyboard && focused != nullptr && editor.isParentOf (focused)
                               && ! takesTyping (*focused);

        auto* toMark = wearsMark ? focused : nullptr;

        if (toMark == markedComponent.getComponent())
            return;

        // The outline keeps the component it draws in for its first owner; it must be made anew beside the next.
        mark.setOwner (nullptr);
        markedComponent = toMark;
        mark.setOwner (toMark);
    }
} // namespace ZelkAudio
