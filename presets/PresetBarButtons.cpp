/*
 * Builds the preset bar's buttons: the save and manage icon buttons, four arrow buttons chosen by
 * a type index (undo, redo, previous, next), and the browser's close button. Each button loads its
 * pictures by resource name through createPresetBarIcon when it is built, and leaveKeysToTheHost
 * stops each one from taking focus on a click. The icon and arrow buttons keep their own hover and
 * press flags, set in their mouse callbacks, and paint chooses a picture from them. The close
 * button uses the base class's highlight instead. When a picture is missing, the arrow button
 * draws an outline with short text, and the other buttons draw nothing.
 */
#include "ArrowButton.h"
#include "PresetBarIcons.h"
#include "PresetIconButton.h"
#include "ZelkPresets.h"

namespace ZelkPresetMenu
{
    namespace
    {
        // A clicked preset button takes no keyboard focus, so a Return or space meant for the host does not step,
        // save or close again. Tab still reaches it.
        void leaveKeysToTheHost (juce::Button& button)
        {
            button.setMouseClickGrabsKeyboardFocus (false);
        }
    }

    //==============================================================================
    PresetIconButton::PresetIconButton (const char* normalIconName, const char* hoverIconName)
        : normalIcon (createPresetBarIcon (normalIconName)),
          hoverIcon (createPresetBarIcon (hoverIconName))
    {
        leaveKeysToTheHost (*this);
    }

    PresetIconButton::~PresetIconButton() = default;

    void PresetIconButton::mouseEnter (const juce::MouseEvent&)
    {
        hovered = true;
        repaint();
    }

    void PresetIconButton::mouseExit (const juce::MouseEvent&)
    {
        hovered = false;
        repaint();
    }

    juce::Rectangle<float> PresetIconButton::iconArea() const
    {
        // The icon is inset by 23% of the height on every side. For a 40 x 30 button the inset is
        // 6.9, which leaves a 26.2 x 16.2 area. When the button is narrower than twice the inset,
        // jmax clamps the size to zero instead of letting it go negative.
        const auto inset = 0.23f * (float) getHeight();
        return { inset, inset, juce::jmax (0.0f, (float) getWidth() - 2.0f * inset),
                 juce::jmax (0.0f, (float) getHeight() - 2.0f * inset) };
    }

    void PresetIconButton::paint (juce::Graphics& g)
    {
        // A hovered button with no hover picture draws nothing; it does not fall back to the
        // normal picture.
        if (auto* icon = hovered ? hoverIcon.get() : normalIcon.get())
            icon->drawWithin (g, iconArea(), juce::RectanglePlacement::centred, 1.0f);
    }

    SavePresetButton::SavePresetButton() : PresetIconButton ("PresetBar_Save_Normal_svg", "PresetBar_Save_Hover_svg") {}

    ManagePresetsButton::ManagePresetsButton() : PresetIconButton ("PresetBar_Manage_Normal_svg", "PresetBar_Manage_Hover_svg") {}

    //==============================================================================
    namespace
    {
        // The position in this list is the type index. The resource name is built as
        // "PresetBar_<name>_<state>_svg", so type 3 with "Hover" gives "PresetBar_Next_Hover_svg".
        const char* const arrowNames[] = { "Undo", "Redo", "Previous", "Next" };

        std::unique_ptr<juce::Drawable> arrowIcon (int type, const char* state)
        {
            // An out-of-range type gets no picture, so paintButton falls back to its outline and
            // fallbackText, which is empty for that type.
            if (! juce::isPositiveAndBelow (type, 4))
                return {};

            // The temporary String lives until the end of the full expression, so the raw UTF-8
            // pointer stays valid for the lookup.
            return createPresetBarIcon (juce::String ("PresetBar_" + juce::String (arrowNames[type]) + "_" + state + "_svg").toRawUTF8());
        }
    }

    ArrowButton::ArrowButton (int buttonType)
        : juce::Button ("ArrowButton"),
          type (buttonType),
          normalIcon (arrowIcon (buttonType, "Normal")),
          hoverIcon (arrowIcon (buttonType, "Hover")),
          pressedIcon (arrowIcon (buttonType, "Pressed"))
    {
        leaveKeysToTheHost (*this);
    }

    ArrowButton::~ArrowButton() = default;

    juce::String ArrowButton::fallbackText (int buttonType)
    {
        // This uses the same index order as arrowNames.
        const char* const texts[] = { "UD", "RD", "<", ">" };
        return juce::isPositiveAndBelow (buttonType, 4) ? texts[buttonType] : "";
    }

    void ArrowButton::mouseEnter (const juce::MouseEvent& event)
    {
        // A disabled button never becomes hovered, but the base class is still told, so its own
        // state keeps following the mouse.
        if (isEnabled())
            hovered = true;

        juce::Button::mouseEnter (event);
        repaint();
    }

    void ArrowButton::mouseExit (const juce::MouseEvent& event)
    {
        hovered = false;
        juce::Button::mouseExit (event);
        repaint();
    }

    void ArrowButton::mouseDown (const juce::MouseEvent& event)
    {
        if (isEnabled())
            pressed = true;

        juce::Button::mouseDown (event);
        repaint();
    }

    void ArrowButton::mouseUp (const juce::MouseEvent& event)
    {
        pressed = false;
        juce::Button::mouseUp (event);
        repaint();
    }

    // If the flags were not cleared, a button disabled while under the mouse or held down would
    // keep drawing its hover or pressed picture, faded, until the mouse left or was released.
    void ArrowButton::setEnabledClearingState (bool enabled)
    {
        setEnabled (enabled);

        if (! enabled)
        {
            hovered = false;
            pressed = false;
        }

        repaint();
    }

    void ArrowButton::enablementChanged()
    {
        // The preset manager keeps undo and redo up to date while no editor shows the bar, and the base class would
        // ask the desktop, opening the display, whether the mouse is over a button that cannot be under it.
        if (isShowing())
        {
            juce::Button::enablementChanged();
            return;
        }

        // Off screen, the state is reset to normal directly rather than asking the desktop where
        // the mouse is.
        setState (buttonNormal);
        repaint();
    }

    void ArrowButton::paintButton (juce::Graphics& g, bool, bool)
    {
        // Our own flags, not the base's: a disabled button never takes them, so it keeps its resting look.
        const bool isPressed = pressed;
        // Pressed wins over hovered.
        const bool isHovered = ! isPressed && hovered;

        if (auto* icon = isPressed ? pressedIcon.get() : isHovered ? hoverIcon.get() : normalIcon.get())
        {
            // A disabled button draws its picture at 35% opacity.
            icon->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, isEnabled() ? 1.0f : 0.35f);
            return;
        }

        // The outline alpha is 0xff when pressed, 0x80 when hovered and 0x40 at rest. The text
        // height is 60% of the button height, so 12 for a 20-pixel button.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isPressed ? 0xff : isHovered ? 0x80 : 0x40)));
        g.drawRect (getLocalBounds(), 1);
        g.setFont ((float) getHeight() * 0.6f);
        g.drawText (fallbackText (type), getLocalBounds(), juce::Justification::centred, true);
    }

    //==============================================================================
    Presets::CloseButton::CloseButton()
        : juce::Button ("PresetBrowserCloseButton"),
          normalIcon (createPresetBarIcon ("PresetBar_Close_Normal_svg")),
          highlightIcon (createPresetBarIcon ("PresetBar_Close_Hover_svg"))
    {
        leaveKeysToTheHost (*this);
    }

    Presets::CloseButton::~CloseButton() = default;

    void Presets::CloseButton::paintButton (juce::Graphics& g, bool highlighted, bool)
    {
        // The highlight comes from the base class's state, not from flags of its own.
        if (auto* icon = highlighted ? highlightIcon.get() : normalIcon.get())
            icon->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
}
