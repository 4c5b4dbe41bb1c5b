/*
 * Maps design-canvas coordinates to panel pixels. scaled does the single-precision
 * fraction-times-side step for both axes; x and y truncate it, the Exact forms keep the float, and
 * rect, centre, rectExact and fontHeight build on these with horizontal values scaled by width and
 * vertical ones by height.
 */
#include "DesignCanvas.h"

namespace HushSwayMachineUI
{
    namespace
    {
        // Everything in single precision: the fraction first, rounded to float, then the product, rounded to float.
        float scaled (float designValue, int designSide, int panelSide) noexcept
        {
            // Keeping each step in float rounds at the same points every time, so the artwork's
            // pixels stay where they were placed.
            const float fraction = designValue / (float) designSide;
            const float product = fraction * (float) panelSide;
            return product;
        }

        // A cast truncates toward zero, so 49.9 becomes 49.
        int truncated (float value) noexcept { return (int) value; }
    }

    int DesignCanvas::x (int designValue) const noexcept { return truncated (xExact ((float) designValue)); }
    int DesignCanvas::y (int designValue) const noexcept { return truncated (yExact ((float) designValue)); }

    float DesignCanvas::xExact (float designValue) const noexcept { return scaled (designValue, width, panelWidth); }
    float DesignCanvas::yExact (float designValue) const noexcept { return scaled (designValue, height, panelHeight); }

    juce::Rectangle<int> DesignCanvas::rect (int designX, int designY, int designWidth, int designHeight) const noexcept
    {
        // Width and height are scaled on their own, not taken as the scaled right edge minus x, so
        // the edge can differ by a pixel from x of the design right edge.
        return { x (designX), y (designY), x (designWidth), y (designHeight) };
    }

    juce::Point<int> DesignCanvas::centre (int designX, int designY, int designWidth, int designHeight) const noexcept
    {
        // Each half is taken after scaling in integer division: at design size, x 100 and width 51
        // give 100 + 25.
        return { x (designX) + x (designWidth) / 2, y (designY) + y (designHeight) / 2 };
    }

    juce::Rectangle<float> DesignCanvas::rectExact (float designX,
                                                    float designY,
                                                    float designWidth,
                                                    float designHeight) const noexcept
    {
        return { xExact (designX), yExact (designY), xExact (designWidth), yExact (designHeight) };
    }

    // Font height scales with the panel's height alone.
    float DesignCanvas::fontHeight (int designHeight) const noexcept { return yExact ((float) designHeight); }

    // At the design width this is about 0.016 pixels.
    float DesignCanvas::thumbEndMargin() const noexcept { return 0.00001f * (float) panelWidth; }
}
