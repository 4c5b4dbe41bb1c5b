/*
 * Draws toggle buttons by taking one of eight drawings from a table, where the row is the toggle
 * state and the column is the button state; the constructor fills the table. drawToggleButton
 * works out both indices, draws the chosen drawing and then runs the overlay hook. When that
 * drawing is missing, an enabled button gets a placeholder outline with its name, and a disabled
 * button gets its normal drawing at reduced opacity, then the overlay.
 */
#include "DrawableButtonLAF.h"

DrawableButtonLAF::DrawableButtonLAF (std::unique_ptr<juce::Drawable> offDisabled,
                                      std::unique_ptr<juce::Drawable> offNormal,
                                      std::unique_ptr<juce::Drawable> offHover,
                                      std::unique_ptr<juce::Drawable> offDown,
                                      std::unique_ptr<juce::Drawable> onDisabled,
                                      std::unique_ptr<juce::Drawable> onNormal,
                                      std::unique_ptr<juce::Drawable> onHover,
                                      std::unique_ptr<juce::Drawable> onDown)
{
    // Row 0 holds the drawings for the off (untoggled) state and row 1 those for the on state. The
    // ButtonState values 0 to 3 are used directly as column indices.
    drawables[0][disabledState] = std::move (offDisabled);
    drawables[0][normalState] = std::move (offNormal);
    drawables[0][hoverState] = std::move (offHover);
    drawables[0][downState] = std::move (offDown);
    drawables[1][disabledState] = std::move (onDisabled);
    drawables[1][normalState] = std::move (onNormal);
    drawables[1][hoverState] = std::move (onHover);
    drawables[1][downState] = std::move (onDown);
}

DrawableButtonLAF::~DrawableButtonLAF() = default;

void DrawableButtonLAF::drawToggleButton (juce::Graphics& g,
                                          juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted,
                                          bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const bool enabled = button.isEnabled();
    const int row = button.getToggleState() ? 1 : 0;

    // Disabled wins over down, and down wins over hover. A disabled button that is held down
    // therefore still uses its disabledState drawing.
    const int state = ! enabled                     ? disabledState
                      : shouldDrawButtonAsDown      ? downState
                      : shouldDrawButtonAsHighlighted ? hoverState
                                                    : normalState;

    if (auto* drawable = drawables[row][state].get())
    {
        drawable->drawWithin (g, bounds, placement, 1.0f);
        drawButtonOverlay (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, bounds);
        return;
    }

    // This placeholder branch returns before the overlay hook, so a subclass overlay is never
    // drawn over the outline and name.
    if (enabled)
    {
        // Missing artwork: enough to find and read the button, and plainly not the finished look.
        g.setColour (juce::Colours::white.withAlpha (row == 1 ? 1.0f : 0.5f));
        g.drawRect (bounds, 1.0f);
        // The font height is 13% of the button height, so a 40-pixel button gets 5.2-point text.
        g.setFont ((float) button.getHeight() * 0.13f);
        g.drawText (button.getName(), bounds, juce::Justification::centred, true);
        return;
    }

    // A disabled button with neither a disabled nor a normal drawing shows nothing of its own, but
    // the overlay below still runs.
    if (auto* normal = drawables[row][normalState].get())
        normal->drawWithin (g, bounds, placement, disabledOpacity);

    drawButtonOverlay (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, bounds);
}

void DrawableButtonLAF::drawButtonOverlay (juce::Graphics&, juce::ToggleButton&, bool, bool, juce::Rectangle<float>)
{
}
