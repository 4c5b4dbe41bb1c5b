#include "EditorKeyboardFocus.h"

namespace ZelkAudio
{
    namespace
    {
        class EditorTraverser : public juce::KeyboardFocusTraverser
        {
        public:
            // The toolkit asks for a default control when a component that takes no focus is clicked (or loses a
            // focused child), and would give the focus to the first switch of that section: Return would then work
            // a switch nobody chose. With none here the request climbs to the editor, which takes the focus.
            juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
        };
    }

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
    }

    EditorKeyboardFocus::~EditorKeyboardFocus()
    {
        editor.removeKeyListener (this);
        editor.removeMouseListener (this);
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        mark.setOwner (nullptr);
    }

    std::unique_ptr<juce::ComponentTraverser> EditorKeyboardFocus::createTraverser()
    {
        return std::make_unique<EditorTraverser>();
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
        if (key.isKeyCode (juce::KeyPress::tabKey))
            focusMovedByKeyboard = true;

        // Only noted: the key goes on to whoever moves the focus.
        return false;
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
