#pragma once

#include <juce_graphics/juce_graphics.h>

namespace HushSwayMachineUI
{
    /** The panel's design canvas: 1628 x 662 design pixels, the size of the background picture. A design value
        becomes pixels as the single-precision fraction of the canvas side times the current side, multiplied in
        single precision and truncated toward zero. The rounding of that product makes some values one pixel
        short even at the design size; the artwork was placed with exactly these pixels, so they are kept. */
    struct DesignCanvas
    {
        static constexpr int width = 1628;
        static constexpr int height = 662;

        /** The current panel size the values are scaled to. */
        int panelWidth = width;
        int panelHeight = height;

        /** A horizontal design value (an x or a width) in pixels. */
        int x (int designValue) const noexcept;
        /** A vertical design value (a y or a height) in pixels. */
        int y (int designValue) const noexcept;
        /** The same scaling without truncation. */
        float xExact (float designValue) const noexcept;
        float yExact (float designValue) const noexcept;

        /** A design rectangle, each of its four values scaled on its own. */
        juce::Rectangle<int> rect (int designX, int designY, int designWidth, int designHeight) const noexcept;
        /** The centre of a design rectangle: its scaled x plus half its scaled width (halves rounded toward zero),
            the same vertically. */
        juce::Point<int> centre (int designX, int designY, int designWidth, int designHeight) const noexcept;
        /** A design rectangle in floats, without truncation. */
        juce::Rectangle<float> rectExact (float designX, float designY, float designWidth, float designHeight) const noexcept;
        /** The pixel height of a name font that is designHeight high on the canvas; not truncated. */
        float fontHeight (int designHeight) const noexcept;
        /** 0.00001 of the panel width: the share of the travel the bar looks keep free at each end. */
        float thumbEndMargin() const noexcept;
    };
}
