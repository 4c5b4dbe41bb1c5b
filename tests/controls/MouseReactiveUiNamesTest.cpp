/*
 * Tests the hover-name overlay: registering controls, the hover fade that a timer drives, group
 * members, the colour and placement of names, and teardown. The fixture places three controls on a
 * 300 x 200 panel and lays the overlay over all of it, so overlay and panel coordinates are the
 * same. Hovering is simulated by calling `mouseEnter` and `mouseExit` on the controls. The fade is
 * advanced by calling `timerCallback` directly rather than waiting on real time. Snapshots of the
 * overlay alone are read pixel by pixel to check what it drew.
 */
#include "MouseEvents.h"

#include "controls/MouseReactiveUiNames.h"
#include "controls/ThreadSafeButton.h"
#include "controls/ThreadSafeSlider.h"

#include <gtest/gtest.h>

#include <memory>

using namespace hush::test;
using ZelkAudio::MouseReactiveUiNames;
using ZelkAudio::ThreadSafeButton;
using ZelkAudio::ThreadSafeComponent;
using ZelkAudio::ThreadSafeSlider;

namespace
{
    struct NamesFixture : ::testing::Test
    {
        // Members are destroyed in reverse order, so the overlay goes first and the panel last.
        juce::Component panel;
        ThreadSafeSlider knob { "Warble" };
        ThreadSafeButton timeMode { "Warble Time Mode" };
        ThreadSafeSlider speed { "Warble Speed Time" };
        MouseReactiveUiNames names;

        NamesFixture()
        {
            panel.setBounds (0, 0, 300, 200);
            // A list of base pointers lets one loop handle controls of different types. The
            // overlay comes last, so it sits above the controls.
            for (auto* control : std::initializer_list<juce::Component*> { &knob, &timeMode, &speed, &names })
                panel.addAndMakeVisible (control);
            names.setBounds (panel.getLocalBounds());
        }

        // The point (1, 1) lies inside any control, and (-10, -10) lies outside every one.
        void hover (juce::Component& control, bool isOver)
        {
            if (isOver)
                control.mouseEnter (mouseEvent (control, { 1.0f, 1.0f }));
            else
                control.mouseExit (mouseEvent (control, { -10.0f, -10.0f }));
        }

        // Ticks until the timer stops; returns how many ticks it took.
        int ticksUntilSettled()
        {
            int ticks = 0;
            // The cap of 100 ticks keeps a timer that never stops from hanging the test. In that
            // case the count returned is 100.
            while (names.isTimerRunning() && ticks < 100)
            {
                names.timerCallback();
                ++ticks;
            }
            return ticks;
        }

        // The strongest pixel of the overlay near a point: the colour the name was written in.
        juce::Colour inkNear (juce::Point<int> position, int radius = 40)
        {
            // This snapshot holds only the overlay's own painting, so pixels from the controls
            // underneath cannot count as ink.
            const auto image = names.createComponentSnapshot (names.getLocalBounds());
            // Fully transparent start: any drawn pixel beats it, and if nothing was drawn the
            // result stays transparent. On equal alpha, the first pixel in row order wins.
            juce::Colour strongest (0x00000000);
            // The search square spans twice the radius and is clipped to the image, so points near
            // an edge are safe.
            for (int y = juce::jmax (0, position.y - radius); y < juce::jmin (image.getHeight(), position.y + radius); ++y)
                for (int x = juce::jmax (0, position.x - radius); x < juce::jmin (image.getWidth(), position.x + radius); ++x)
                    if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                        strongest = image.getPixelAt (x, y);
            return strongest;
        }
    };
}

TEST_F (NamesFixture, AHighlightRisesInFiveTicksAndFallsInSix)
{
    // Empty name, reacting to hover, no group members.
    names.addComponent (&knob, {}, true, {});

    hover (knob, true);
    EXPECT_TRUE (names.isTimerRunning());
    EXPECT_EQ (ticksUntilSettled(), 5);
    EXPECT_EQ (names.getHoverAmount (&knob), 1.0f);

    hover (knob, false);
    EXPECT_EQ (ticksUntilSettled(), 6);
    EXPECT_EQ (names.getHoverAmount (&knob), 0.0f);

    // A reversal turns back from where the fade has got to.
    hover (knob, true);
    names.timerCallback();
    names.timerCallback();
    hover (knob, false);
    names.timerCallback();
    EXPECT_NEAR (names.getHoverAmount (&knob), 0.2f, 1e-6f);
}

TEST_F (NamesFixture, GroupMembersLightTheirControlsName)
{
    // Both members share the knob's single entry, so hovering either one lights the knob's name.
    names.addComponent (&knob, "WARBLE", true, { &timeMode, &speed });

    hover (speed, true);
    ticksUntilSettled();
    EXPECT_EQ (names.getHoverAmount (&knob), 1.0f);
    EXPECT_EQ (names.getHoverAmount (&speed), 1.0f) << "a member answers for its control's entry";

    // The exit and the next enter happen with no tick between them. The knob's amount must still
    // settle at 1.0 once the member takes over.
    hover (speed, false);
    hover (timeMode, true);
    ticksUntilSettled();
    EXPECT_EQ (names.getHoverAmount (&knob), 1.0f);
}

TEST_F (NamesFixture, ANameThatDoesNotReactLeavesNoCallbacks)
{
    // Counts are taken first because the controls may already carry callbacks from other code.
    const int knobCallbacks = knob.hoverCallbacks.size();
    const int memberCallbacks = timeMode.hoverCallbacks.size();

    // A non-reacting registration must add nothing to the control or its members, and hovering
    // must not start the timer.
    names.addComponent (&knob, {}, false, { &timeMode });
    EXPECT_EQ (knob.hoverCallbacks.size(), knobCallbacks);
    EXPECT_EQ (timeMode.hoverCallbacks.size(), memberCallbacks);

    hover (knob, true);
    EXPECT_FALSE (names.isTimerRunning());
}

TEST_F (NamesFixture, TheNameIsWrittenInTheColourOfItsState)
{
    names.addComponent (&knob, "WARBLE", true, {});
    const juce::Point<int> at (150, 100);
    // Placed at the overlay centre, so the 80 x 80 search square in `inkNear` surrounds the name.
    names.setNamePlacement (&knob, at, juce::Font (24.0f));
    // As this test reads them, the arguments are the highlighted colour (red), the resting colour
    // (blue) and the disabled colour (translucent black).
    names.setColours (juce::Colour (0xffff0000), juce::Colour (0xff0000ff), juce::Colour (0x99000000));

    EXPECT_EQ (inkNear (at), juce::Colour (0xff0000ff)) << "at rest";

    hover (knob, true);
    ticksUntilSettled();
    EXPECT_EQ (inkNear (at), juce::Colour (0xffff0000)) << "highlighted";

    // Disabled while highlighted: the disabled colour at once, while the amount keeps moving underneath.
    knob.setEnabled (false);
    hover (knob, false);
    EXPECT_EQ (inkNear (at).getAlpha(), 0x99);
    // One falling tick after the exit brings the amount from 1.0 to 0.8.
    names.timerCallback();
    EXPECT_NEAR (names.getHoverAmount (&knob), 0.8f, 1e-6f);
}

TEST_F (NamesFixture, SingleLinesAreCentredOnTheirPlaceAndMultipleLinesHangFromIt)
{
    // Returns the bounding rows and columns of every non-transparent pixel in the columns [x0,
    // x1). The flag `any` is needed because a default Range sits at 0, and a union with it would
    // stretch the bounds to include 0.
    const auto litRows = [this] (int x0, int x1)
    {
        const auto image = names.createComponentSnapshot (names.getLocalBounds());
        juce::Range<int> rows, columns;
        bool any = false;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    rows = any ? rows.getUnionWith (juce::Range<int> (y, y + 1)) : juce::Range<int> (y, y + 1);
                    columns = any ? columns.getUnionWith (juce::Range<int> (x, x + 1)) : juce::Range<int> (x, x + 1);
                    any = true;
                }
        return std::make_pair (rows, columns);
    };

    names.addComponent (&knob, "WARBLE", false, {});
    names.setNamePlacement (&knob, { 100, 60 }, juce::Font (20.0f));
    const auto [rows, columns] = litRows (0, 300);
    // The midpoint of the lit rows and columns must land within 4 pixels of the placement (100,
    // 60).
    EXPECT_NEAR ((rows.getStart() + rows.getEnd()) / 2.0, 60.0, 4.0);
    EXPECT_NEAR ((columns.getStart() + columns.getEnd()) / 2.0, 100.0, 4.0);

    // A second overlay is used so its two-line name is measured without the first overlay's text.
    // The first is then hidden.
    MouseReactiveUiNames twoLines;
    panel.addAndMakeVisible (twoLines);
    twoLines.setBounds (panel.getLocalBounds());
    twoLines.addComponent (&speed, "WARBLE\nSPEED", false, {});
    twoLines.setNamePlacement (&speed, { 150, 60 }, juce::Font (20.0f));
    names.setVisible (false);

    const auto image = twoLines.createComponentSnapshot (twoLines.getLocalBounds());
    // `top` is the first lit row and `bottom` is the last one, scanning the whole image.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                top = top < 0 ? y : top;
                bottom = y;
            }

    // The first line's glyphs start above 60, but by less than one 20-point line height. The
    // second line reaches more than 10 pixels below 60.
    EXPECT_LT (top, 60) << "the first line stands on the position";
    EXPECT_GT (top, 60 - 20);
    EXPECT_GT (bottom, 60 + 10) << "the second line hangs below it";
}

TEST_F (NamesFixture, OverlayAndControlsMayBeDestroyedInEitherOrder)
{
    {
        // The overlay goes first (its panel closes); the controls live on and are still hovered.
        auto overlay = std::make_unique<MouseReactiveUiNames>();
        // The overlay registers callbacks on the knob and on its member, then is destroyed.
        // Hovering afterwards must not reach it; the test passes by not crashing.
        overlay->addComponent (&knob, {}, true, { &timeMode });
        overlay.reset();

        hover (knob, true);
        hover (timeMode, true);
        hover (knob, false);
    }
    {
        // A registered control goes first; the overlay still paints and still hears the others.
        auto doomed = std::make_unique<ThreadSafeSlider> ("Doomed");
        panel.addAndMakeVisible (*doomed);
        // The slider's destructor also takes it off the panel, so only the overlay's registration
        // outlives it.
        names.addComponent (doomed.get(), {}, true, {});
        names.addComponent (&speed, {}, true, {});
        names.setNamePlacement (&speed, { 150, 100 }, juce::Font (20.0f));
        doomed.reset();

        hover (speed, true);
        ticksUntilSettled();
        // No colours were set here, so the highlighted ink this test expects is opaque white.
        EXPECT_EQ (inkNear ({ 150, 100 }), juce::Colour (0xffffffff));
    }
}

TEST_F (NamesFixture, AGoneOverlayTakesItsCallbacksOffTheControls)
{
    // Someone else's callback stays where it is.
    int othersCalls = 0;
    // Added before any overlay registers, so it must survive the overlay's cleanup.
    knob.hoverCallbacks.add ([&othersCalls] (bool) { ++othersCalls; });

    auto overlay = std::make_unique<MouseReactiveUiNames>();
    overlay->addComponent (&knob, {}, true, { &timeMode, &speed });
    overlay->addComponent (&speed, {}, true, {});
    names.addComponent (&speed, {}, true, {});
    // The knob holds the foreign callback plus one from the overlay. The speed control holds
    // three: one as the knob's group member, one for its own entry, and one from the surviving
    // overlay `names`.
    ASSERT_EQ (knob.hoverCallbacks.size(), 2);
    ASSERT_EQ (speed.hoverCallbacks.size(), 3);

    overlay.reset();

    EXPECT_EQ (knob.hoverCallbacks.size(), 1);
    // The member had only the doomed overlay's callback, so it ends with none.
    EXPECT_EQ (timeMode.hoverCallbacks.size(), 0);
    EXPECT_EQ (speed.hoverCallbacks.size(), 1) << "the surviving overlay keeps its own";

    hover (knob, true);
    EXPECT_EQ (othersCalls, 1);
    hover (speed, true);
    // A hover alone does not move the amount; only timer ticks raise it to 1.0.
    EXPECT_EQ (names.getHoverAmount (&speed), 0.0f);
    ticksUntilSettled();
    EXPECT_EQ (names.getHoverAmount (&speed), 1.0f);
}
