#include "panel/PanelArtwork.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

TEST (PanelArtwork, EveryCallerGetsItsOwnCopyOfTheParsedPicture)
{
    using HushSwayMachineUI::makeDrawable;

    auto first = makeDrawable (BinaryData::Flutter_Knob_svg, BinaryData::Flutter_Knob_svgSize);
    auto second = makeDrawable (BinaryData::Flutter_Knob_svg, BinaryData::Flutter_Knob_svgSize);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getDrawableBounds(), second->getDrawableBounds());

    // A caller changing its copy leaves the next caller's untouched.
    const auto original = first->getDrawableBounds();
    first->setTransform (juce::AffineTransform::scale (3.0f));
    first.reset();
    EXPECT_EQ (makeDrawable (BinaryData::Flutter_Knob_svg, BinaryData::Flutter_Knob_svgSize)->getDrawableBounds(), original);
}

TEST (PanelArtwork, MissingOrUnreadableDataGivesNoPicture)
{
    static const char notAPicture[] = "definitely not an image";

    EXPECT_EQ (HushSwayMachineUI::makeDrawable (nullptr, 0), nullptr);
    EXPECT_EQ (HushSwayMachineUI::makeDrawable (notAPicture, 0), nullptr);
    EXPECT_EQ (HushSwayMachineUI::makeDrawable (notAPicture, (int) sizeof (notAPicture) - 1), nullptr);
    EXPECT_EQ (HushSwayMachineUI::makeDrawable (notAPicture, (int) sizeof (notAPicture) - 1), nullptr) << "asked again";
}
