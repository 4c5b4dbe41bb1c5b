// The design canvas's single-precision arithmetic, including the values that come out one pixel short.

#include "panel/DesignCanvas.h"

#include <gtest/gtest.h>

using HushSwayMachineUI::DesignCanvas;

TEST (DesignCanvas, ValuesAtTheDesignSizeKeepTheirOffByOneResults)
{
    // At the design size the scale is 1, yet some values come back one lower, because of the
    // single-precision arithmetic described above. Others, such as 1139 and the rectangles, come
    // back unchanged.
    const DesignCanvas canvas { 1628, 662 };

    EXPECT_EQ (canvas.y (235), 234);
    EXPECT_EQ (canvas.x (58), 57);
    EXPECT_EQ (canvas.x (428), 427);
    EXPECT_EQ (canvas.y (377), 376);
    EXPECT_EQ (canvas.x (1139), 1139);
    EXPECT_EQ (canvas.rect (586, 148, 456, 272), juce::Rectangle<int> (586, 148, 456, 272));
    EXPECT_EQ (canvas.rect (345, 195, 228, 228), juce::Rectangle<int> (345, 195, 228, 228));
    EXPECT_EQ (canvas.centre (110, 162, 37, 25), juce::Point<int> (127, 174));
    // Negative values truncate toward zero: the hidden "ms" sign.
    EXPECT_EQ (canvas.centre (-1000, -1000, 3, 3), juce::Point<int> (-999, -999));
}

TEST (DesignCanvas, HalfSizeAndFonts)
{
    // At half size each value is halved and truncated: 291 gives 145, 1045 gives 522 and 235 gives
    // 117.
    const DesignCanvas half { 814, 331 };

    EXPECT_EQ (half.rect (291, 0, 1045, 235), juce::Rectangle<int> (145, 0, 522, 117));
    EXPECT_EQ (half.rect (345, 195, 228, 228), juce::Rectangle<int> (172, 97, 114, 114));
    EXPECT_EQ (half.rect (1056, 195, 228, 228), juce::Rectangle<int> (528, 97, 114, 114));
    // fontHeight scales the same way but stays a float, so 14 becomes 7.0.
    EXPECT_NEAR (half.fontHeight (14), 7.0f, 1.0e-5f);
    EXPECT_NEAR (half.fontHeight (16), 8.0f, 1.0e-5f);
    EXPECT_NEAR (half.fontHeight (18), 9.0f, 1.0e-5f);
    // rectExact keeps fractions, so 563 becomes 281.5 rather than 281.
    EXPECT_EQ (half.rectExact (408, 563, 20, 30), juce::Rectangle<float> (204.0f, 281.5f, 10.0f, 15.0f));
    EXPECT_FLOAT_EQ (half.thumbEndMargin(), 0.00814f);
}
