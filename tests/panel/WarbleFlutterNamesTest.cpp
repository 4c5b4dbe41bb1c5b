/*
 * Checks how brightly a knob's name plate is lit: first the pure litOpacity mapping against a
 * table of positions, ranges and hover states, then a plate attached to the warble slider, which
 * must follow automation and hover of that slider while the handler already on the slider keeps
 * running.
 */
#include "PanelTestSupport.h"

#include "panel/WarbleFlutterNames.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hush::test;
using HushSwayMachineUI::WarbleFlutterNames;

TEST (NamePlateOpacity, FollowsTheKnobsPositionPlusAGlowWhileHovered)
{
    struct Case
    {
        const char* what;
        double value, minimum, maximum;
        bool hovered;
        float opacity;
    };

    // Each expected value is the knob's share of its range, plus 0.14 while hovered, capped at 1.
    // Half of 0..100 hovered gives 0.5 + 0.14 = 0.64, and 30 in 20..40 gives 0.5. Empty and
    // reversed ranges count as share 0, so they must still come out finite.
    const Case cases[] = {
        { "minimum", 0.0, 0.0, 100.0, false, 0.0f },
        { "minimum, hovered", 0.0, 0.0, 100.0, true, 0.14f },
        { "half, hovered", 50.0, 0.0, 100.0, true, 0.64f },
        { "maximum", 100.0, 0.0, 100.0, false, 1.0f },
        { "maximum, hovered", 100.0, 0.0, 100.0, true, 1.0f },
        { "not from zero", 30.0, 20.0, 40.0, false, 0.5f },
        { "empty range", 5.0, 5.0, 5.0, false, 0.0f },
        { "empty range, hovered", 5.0, 5.0, 5.0, true, 0.14f },
        { "reversed range", 5.0, 10.0, 0.0, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        const float opacity = WarbleFlutterNames::litOpacity (c.value, c.minimum, c.maximum, c.hovered);
        EXPECT_TRUE (std::isfinite (opacity)) << c.what;
        EXPECT_NEAR (opacity, c.opacity, 1.0e-6) << c.what;
    }
}

TEST (NamePlate, FollowsItsKnobsValueAndHoverWithoutTakingItsValueHandler)
{
    GenControls controls;
    auto& warble = *controls.sliders()[13];
    int handlerCalls = 0;
    // Set before the plate exists, so the plate has to add its own following without replacing
    // this handler.
    warble.onValueChange = [&handlerCalls] { ++handlerCalls; };

    WarbleFlutterNames plate (warble, false);
    plate.setSize (136, 44);

    controls.automate ("warble", 0.0f);
    EXPECT_EQ (plate.getLitOpacity(), 0.0f);

    hover (warble, true);
    EXPECT_NEAR (plate.getLitOpacity(), 0.14f, 1.0e-6);

    controls.automate ("warble", 50.0f);
    EXPECT_NEAR (plate.getLitOpacity(), 0.64f, 1.0e-6);

    hover (warble, false);
    controls.automate ("warble", 100.0f);
    EXPECT_EQ (plate.getLitOpacity(), 1.0f);

    EXPECT_GE (handlerCalls, 2) << "whatever else followed the knob still does";
}
