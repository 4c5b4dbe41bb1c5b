/*
 * Checks that EmbeddedArt::drawable turns embedded SVG bytes into a separate drawable on each
 * call, with equal bounds every time. It also checks that one caller's transform does not reach
 * later callers, and that null, zero-length or non-image data yields nullptr.
 */
#include "resources/EmbeddedArt.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

TEST (PanelArtwork, EveryCallerGetsItsOwnCopyOfTheParsedPicture)
{
    using EmbeddedArt::drawable;

    auto first = drawable (BinaryData::Flutter_Knob_svg, BinaryData::Flutter_Knob_svgSize);
    auto second = drawable (BinaryData::Flutter_Knob_svg, BinaryData::Flutter_Knob_svgSize);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // Different addresses show two separate objects, and equal bounds show both were parsed from
    // the same bytes.
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getDrawableBounds(), second->getDrawableBounds());

    // A caller changing its copy leaves the next caller's untouched.
    const auto original = first->getDrawableBounds();
    // Had the two calls shared one parsed object, this scale by 3 would show up in the bounds of
    // again.
    first->setTransform (juce::AffineTransform::scale (3.0f));
    first.reset();
    const auto again = drawable (BinaryData::Flutter_Knob_svg, BinaryData::Flutter_Knob_svgSize);
    EXPECT_EQ (again->getDrawableBounds(), original);
}

TEST (PanelArtwork, MissingOrUnreadableDataGivesNoPicture)
{
    static const char notAPicture[] = "definitely not an image";

    EXPECT_EQ (EmbeddedArt::drawable (nullptr, 0), nullptr);
    // A non-null pointer with a size of zero must be refused as well.
    EXPECT_EQ (EmbeddedArt::drawable (notAPicture, 0), nullptr);
    EXPECT_EQ (EmbeddedArt::drawable (notAPicture, (int) sizeof (notAPicture) - 1), nullptr);
    // The same unreadable data asked for a second time must fail in the same way.
    EXPECT_EQ (EmbeddedArt::drawable (notAPicture, (int) sizeof (notAPicture) - 1), nullptr) << "asked again";
}
