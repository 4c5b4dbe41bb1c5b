/*
 * Tests a component that shows a combo box's items as rows beside a switch picture and changes the
 * selection on mouse-up. In cycle mode any click moves to the next item and wraps at the end;
 * otherwise a click selects the row it lands in. The fixture places the component over the first
 * box of the shared controls, tied to "instabilitytype", at 180 x 79. The tests check cycling and
 * the delayed parameter update, the row, picture and text-box rectangles, and the cases with no
 * selection, no items, pictures with no size and no pictures.
 */
#include "PanelTestSupport.h"

#include "panel/ComboBoxRadioGroup.h"
#include "resources/EmbeddedArt.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace hush::test;
using HushSwayMachineUI::ComboBoxRadioGroup;

namespace
{
    // Crosswise on purpose: the "Jitter" art shows the upper lamp lit, beside the upper row, "Slow".
    juce::OwnedArray<juce::Drawable> switchPictures()
    {
        using EmbeddedArt::drawable;
        // The group takes the pictures through a moved OwnedArray. release() hands each drawable
        // from its unique_ptr into that array.
        juce::OwnedArray<juce::Drawable> pictures;
        pictures.add (drawable (BinaryData::Jitter_Normal_svg, BinaryData::Jitter_Normal_svgSize).release());
        pictures.add (drawable (BinaryData::Slow_Normal_svg, BinaryData::Slow_Normal_svgSize).release());
        return pictures;
    }

    // Only mouseUp is sent, which shows that the group acts on release without needing a mouseDown
    // first.
    void click (ComboBoxRadioGroup& group, juce::Point<float> where)
    {
        group.mouseUp (mouseEvent (group, where, leftButton));
    }

    // GenEditor's instability-type box, bound to "instabilitytype", under the panel's cycling group.
    struct InstabilityFixture : ::testing::Test
    {
        GenControls controls;
        // Declared before group, so the reference is bound before group's constructor uses it.
        juce::ComboBox& box = *controls.comboBoxes()[0];
        ComboBoxRadioGroup group { box, switchPictures() };

        InstabilityFixture()
        {
            // Cycle mode and the size are set before any click. The layout test below depends on
            // the 180 x 79 size.
            group.cycleMode = true;
            group.setSize (180, 79);
        }
    };
}

TEST_F (InstabilityFixture, EachClickMovesOnToTheNextTypeAndTheParameterFollows)
{
    controls.automate ("instabilitytype", 0.0f);
    // Parameter value 0 is the first item, "Slow".
    ASSERT_EQ (box.getText(), "Slow");

    click (group, { 5.0f, 5.0f });
    EXPECT_EQ (get (controls.processor, "instabilitytype"), 0.0f) << "the box's listeners follow in a later message";
    pumpMessages (50);
    EXPECT_EQ (box.getText(), "Jitter");
    EXPECT_EQ (get (controls.processor, "instabilitytype"), 1.0f);

    // Anywhere counts, also the pixel line below the last row.
    click (group, { 170.0f, 78.0f });
    pumpMessages (50);
    // The second click, from "Jitter", wraps round to the first item, and the parameter goes back
    // to 0.
    EXPECT_EQ (box.getText(), "Slow");
    EXPECT_EQ (get (controls.processor, "instabilitytype"), 0.0f);
}

TEST_F (InstabilityFixture, LaysOutTwoRowsBesideTheSwitchPicture)
{
    ASSERT_EQ (group.getRows().size(), 2);
    // Two rows of 79 pixels each get 39, because of integer division. That leaves line y = 78
    // outside every row.
    EXPECT_EQ (group.getRows()[0], juce::Rectangle<int> (0, 0, 180, 39));
    EXPECT_EQ (group.getRows()[1], juce::Rectangle<int> (0, 39, 180, 39));
    // The picture area takes the full height. Its width comes from the picture: the empty-picture
    // test below gets width 0.
    EXPECT_EQ (group.getImageArea(), juce::Rectangle<float> (0.0f, 0.0f, 58.0f, 79.0f));
    // Text boxes start 9 pixels past the picture's right edge (58 + 9 = 67) and run to the right
    // edge (width 113). Each is 32 high: row 0's box sits at the top of its row, and row 1's box
    // ends at y = 78, the bottom of row 1.
    EXPECT_EQ (group.getTextBox (0), juce::Rectangle<int> (67, 0, 113, 32));
    EXPECT_EQ (group.getTextBox (1), juce::Rectangle<int> (67, 46, 113, 32));
    // An index past the last row gives an empty rectangle.
    EXPECT_EQ (group.getTextBox (2), juce::Rectangle<int>()) << "no row, no box";
}

// With no selection, a cycle click selects id 1 wherever it lands.
TEST (ComboBoxRadioGroup, WithNothingSelectedACycleClickSelectsTheFirstItem)
{
    juce::ComboBox box;
    box.addItemList ({ "Slow", "Jitter" }, 1);
    ComboBoxRadioGroup group (box, switchPictures());
    group.cycleMode = true;
    group.setSize (180, 79);

    click (group, { 100.0f, 60.0f });
    pumpMessages (50);
    EXPECT_EQ (box.getSelectedId(), 1);
}

// Without cycle mode, y = 78 is the leftover line, so nothing is selected. y = 50 falls in row 1,
// giving id 2. (10, 10) lies over the picture but inside row 0, giving id 1.
TEST (ComboBoxRadioGroup, WithoutCycleModeAClickPicksItsRowAndTheLeftoverLineDoesNothing)
{
    juce::ComboBox box;
    box.addItemList ({ "Slow", "Jitter" }, 1);
    ComboBoxRadioGroup group (box, switchPictures());
    group.setSize (180, 79);

    click (group, { 100.0f, 78.0f });
    pumpMessages (50);
    EXPECT_EQ (box.getSelectedId(), 0);

    click (group, { 100.0f, 50.0f });
    pumpMessages (50);
    EXPECT_EQ (box.getSelectedId(), 2);

    click (group, { 10.0f, 10.0f });
    pumpMessages (50);
    EXPECT_EQ (box.getSelectedId(), 1);
}

// A cycle click on a box with no items selects nothing and adds no items.
TEST (ComboBoxRadioGroup, ACycleClickOnABoxWithoutItemsIsIgnored)
{
    juce::ComboBox empty;
    ComboBoxRadioGroup group (empty, switchPictures());
    group.cycleMode = true;
    group.setSize (180, 79);

    click (group, { 10.0f, 10.0f });
    pumpMessages (20);
    EXPECT_EQ (empty.getSelectedId(), 0);
    EXPECT_EQ (empty.getNumItems(), 0);
}

// Zero-size pictures shrink the picture area to width 0. The text box then starts at 9 and is 171
// wide. With no pictures at all there are no rows even though the box has two items. The snapshot
// calls check that painting in both cases completes.
TEST (ComboBoxRadioGroup, PicturesWithoutHeightOrNoPicturesLeaveASaneLayout)
{
    juce::ComboBox box;
    box.addItemList ({ "Slow", "Jitter" }, 1);
    box.setSelectedId (1, juce::dontSendNotification);

    juce::OwnedArray<juce::Drawable> flat;
    flat.add (new juce::DrawableComposite()); // nothing in it: no width, no height
    flat.add (new juce::DrawableComposite());
    ComboBoxRadioGroup group (box, std::move (flat));
    group.setSize (180, 79);

    EXPECT_EQ (group.getRows().size(), 2);
    EXPECT_EQ (group.getImageArea(), juce::Rectangle<float> (0.0f, 0.0f, 0.0f, 79.0f));
    EXPECT_EQ (group.getTextBox (1), juce::Rectangle<int> (9, 46, 171, 32));
    group.createComponentSnapshot (group.getLocalBounds());

    ComboBoxRadioGroup bare (box, {});
    bare.setSize (180, 79);
    EXPECT_TRUE (bare.getRows().isEmpty());
    EXPECT_EQ (bare.getTextBox (0), juce::Rectangle<int>());
    bare.createComponentSnapshot (bare.getLocalBounds());
}
