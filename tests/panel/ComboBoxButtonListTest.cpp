/*
 * Tests a component that turns a combo box's items into a column of toggle buttons and keeps the
 * button of the selected item lit. The fixture builds it over the second box of the shared test
 * controls, which is tied to "tapefluttertype". A click lights its button at once, but the box and
 * the parameter only follow after the message loop has run, so those tests pump messages before
 * they check. Other tests cover automation moving the lit button, the column layout worked out
 * from the art's proportions, empty and unselected boxes, and the text colour for each toggle
 * state.
 */
#include "PanelTestSupport.h"

#include "panel/ComboBoxButtonList.h"
#include "resources/EmbeddedArt.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace hush::test;
using HushSwayMachineUI::ComboBoxButtonList;

namespace
{
    // The six drawables go in this order: off-state normal, hover and click, then on-state normal,
    // hover and click. This is the order ButtonLAF's initializer takes them in.
    ComboBoxButtonList::ButtonLAF::Initializer presetButtonArt()
    {
        using EmbeddedArt::drawable;
        return { drawable (BinaryData::Preset_Off_Normal_svg, BinaryData::Preset_Off_Normal_svgSize),
                 drawable (BinaryData::Preset_Off_Hover_svg, BinaryData::Preset_Off_Hover_svgSize),
                 drawable (BinaryData::Preset_Off_Click_svg, BinaryData::Preset_Off_Click_svgSize),
                 drawable (BinaryData::Preset_On_Normal_svg, BinaryData::Preset_On_Normal_svgSize),
                 drawable (BinaryData::Preset_On_Hover_svg, BinaryData::Preset_On_Hover_svgSize),
                 drawable (BinaryData::Preset_On_Click_svg, BinaryData::Preset_On_Click_svgSize) };
    }

    // Reads each button's toggle state in list order. Comparing the result with a whole vector
    // checks which button is lit and also that no other button is.
    std::vector<bool> litButtons (const ComboBoxButtonList& list)
    {
        std::vector<bool> lit;

        for (auto* button : list.getButtons())
            lit.push_back (button->getToggleState());

        return lit;
    }

    // There are four entries because the flutter-type box has four items. The third button selects
    // item id 3, which moves the parameter to 2.
    const std::vector<bool> firstLit { true, false, false, false };
    const std::vector<bool> thirdLit { false, false, true, false };

    // Counts comboBoxChanged calls. It shows that a click on the button that is already lit never
    // reaches the box's listeners.
    struct ChangeCounter : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++changes; }
        int changes = 0;
    };

    // GenEditor's flutter-type box, bound to "tapefluttertype".
    struct FlutterTypeFixture : ::testing::Test
    {
        GenControls controls;
        // Declared before list so that it is bound before list's constructor uses it, since
        // members initialise in declaration order.
        juce::ComboBox& box = *controls.comboBoxes()[1];
        ComboBoxButtonList list { box, presetButtonArt() };
    };
}

TEST_F (FlutterTypeFixture, OneButtonPerItemShowingTheSelection)
{
    // There is one button for each of the box's four items, with the item texts in item order.
    ASSERT_EQ (list.getButtons().size(), 4);

    const char* names[] = { "Pristine", "Sway", "Wonky", "Loose" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (list.getButtons()[i]->getButtonText(), names[i]);
        EXPECT_EQ (list.getButtons()[i]->getParentComponent(), &list);
    }

    // The expected vector is built from the box's current selection, so the test holds whatever
    // item the controls start on.
    EXPECT_EQ (litButtons (list), std::vector<bool> ({ box.getSelectedItemIndex() == 0, box.getSelectedItemIndex() == 1,
                                                       box.getSelectedItemIndex() == 2, box.getSelectedItemIndex() == 3 }));
}

TEST_F (FlutterTypeFixture, AClickLightsItsButtonAtOnceAndMovesTheParameterAfterwards)
{
    // Automating to 0 selects the first item, which gives the click a known starting state.
    controls.automate ("tapefluttertype", 0.0f);
    ASSERT_EQ (litButtons (list), firstLit);

    clickToggle (*list.getButtons()[2]);
    EXPECT_EQ (litButtons (list), thirdLit) << "the buttons change at once";
    EXPECT_EQ (get (controls.processor, "tapefluttertype"), 0.0f) << "the box's listeners follow in a later message";

    // The box's listeners run from here, and they move the selection and the parameter.
    pumpMessages (50);
    // The third button is item id 3, and it sets the parameter to 2.0, its zero-based index.
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (get (controls.processor, "tapefluttertype"), 2.0f);
    EXPECT_EQ (litButtons (list), thirdLit);
}

TEST_F (FlutterTypeFixture, AClickOnTheLitButtonKeepsItLitAndChangesNothing)
{
    controls.automate ("tapefluttertype", 2.0f);
    // The counter is attached after the automation, so only changes made by the click are counted.
    ChangeCounter counter;
    box.addListener (&counter);

    clickToggle (*list.getButtons()[2]);
    EXPECT_EQ (litButtons (list), thirdLit);
    pumpMessages (50);
    EXPECT_EQ (litButtons (list), thirdLit);
    EXPECT_EQ (counter.changes, 0);

    // Detached before the local counter is destroyed, because the fixture's box outlives it.
    box.removeListener (&counter);
}

TEST_F (FlutterTypeFixture, AutomationMovesTheLitButton)
{
    controls.automate ("tapefluttertype", 2.0f);
    EXPECT_EQ (litButtons (list), thirdLit);

    // The lit button follows automation with no messages pumped.
    controls.automate ("tapefluttertype", 0.0f);
    EXPECT_EQ (litButtons (list), firstLit);
}

TEST_F (FlutterTypeFixture, ButtonsSpanTheWidthEvenlySpreadDownTheColumn)
{
    // Width 285 with the art's 283.5 x 45 proportions gives buttons about 45.24 high. The four
    // buttons take about 180.95 of the 234, which leaves 53.05, or 13.26 per button. The tops then
    // fall near 6.63, 65.13, 123.63 and 182.13.
    list.setSize (285, 234);
    const auto& buttons = list.getButtons();
    const int height = buttons[0]->getHeight();

    // The button art is 283.5 x 45.
    EXPECT_NEAR (height, 285.0 * 45.0 / 283.5, 1.0);

    // Each button gets one space: half above it and half below it. So the gaps between buttons are
    // a full space and the outer edges get half a space.
    const double space = (234.0 - 4.0 * 285.0 * 45.0 / 283.5) / 4.0;

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (buttons[i]->getX(), 0);
        EXPECT_EQ (buttons[i]->getWidth(), 285);
        EXPECT_NEAR (buttons[i]->getY(), space / 2.0 + i * (space + 285.0 * 45.0 / 283.5), 1.0) << i;
    }
}

// Setting a size on the list with no buttons runs the layout's empty case. A box that has items
// but no selection must light no button.
TEST (ComboBoxButtonList, AnEmptyBoxGivesNoButtonsAndNothingSelectedLightsNone)
{
    juce::ComboBox empty;
    ComboBoxButtonList none (empty, presetButtonArt());
    EXPECT_TRUE (none.getButtons().isEmpty());
    none.setSize (285, 234);

    juce::ComboBox unselected;
    addFlutterTypes (unselected);
    ComboBoxButtonList list (unselected, presetButtonArt());
    EXPECT_EQ (litButtons (list), std::vector<bool> (4, false));
}

TEST (ComboBoxButtonList, ItemTextIsWrittenOverTheButtonArt)
{
    juce::ComboBox box;
    addFlutterTypes (box);
    // Selecting id 1 lights button 0 and leaves button 1 unlit, so the test has one snapshot for
    // each toggle state.
    box.setSelectedId (1, juce::dontSendNotification);
    ComboBoxButtonList list (box, presetButtonArt());
    list.setSize (285, 234);

    // The look is changed after construction, and the snapshots below are taken afterwards, so the
    // painting uses these settings.
    auto& look = list.buttonLAF;
    look.textFont = ZelkAudio::getNameFont();
    // The assertions below show that textColours is indexed by toggle state: entry 0 for unlit
    // text and entry 1 for lit text.
    look.textColours[0] = juce::Colour (0xffff0000);
    look.textColours[1] = juce::Colour (0xff00ff00);
    look.textHeightFactor = 0.35f;

    // Counts pixels that exactly match the colour. The test asks for more than 10 rather than an
    // exact count, so it does not depend on glyph shapes.
    auto countColour = [] (const juce::Image& picture, juce::Colour colour)
    {
        int count = 0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                count += picture.getPixelAt (x, y) == colour ? 1 : 0;

        return count;
    };

    // Each snapshot covers only that button's own bounds, so its pixel counts cannot include a
    // neighbour's text.
    const auto lit = list.getButtons()[0]->createComponentSnapshot (list.getButtons()[0]->getLocalBounds());
    const auto unlit = list.getButtons()[1]->createComponentSnapshot (list.getButtons()[1]->getLocalBounds());
    EXPECT_GT (countColour (lit, juce::Colour (0xff00ff00)), 10);
    EXPECT_EQ (countColour (lit, juce::Colour (0xffff0000)), 0);
    EXPECT_GT (countColour (unlit, juce::Colour (0xffff0000)), 10);
}
