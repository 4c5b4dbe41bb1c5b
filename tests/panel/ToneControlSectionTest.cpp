/*
 * Builds a ToneControlSection over the sliders, buttons and labels of a GenControls set and checks
 * how it lays out and reacts. The fixture sets "tonecontrol" through automation before it
 * constructs the section, so each section starts in the state under test, and then sizes it. The
 * tests cover where the cover lies when the section is on or off, how automation and clicks start
 * the cover's slide and how a resize ends it, the power switch's square, which controls the
 * section adopts and in what stacking order, and hover lighting on the knob names. build must run
 * before section, powerSwitch or coverBounds is used.
 */
#include "PanelTestSupport.h"

#include "panel/ToneControlSection.h"

#include <gtest/gtest.h>

using namespace hush::test;
using HushSwayMachineUI::ToneControlSection;

namespace
{
    // Index of the tone power switch in controls.buttons().
    constexpr int toneSwitch = 1;
    // Indices into controls.sliders() and controls.labels(); together with the switch they make up
    // the seven controls the section takes in.
    constexpr int toneSliders[] = { 8, 7, 14, 9, 1, 0 }; // Saturate, Noise, Width, Volume, Dark, Bright

    struct ToneSectionFixture : ::testing::Test
    {
        GenControls controls;
        std::unique_ptr<ToneControlSection> section;

        // The switch value is set before construction, so the section is built straight into that
        // state with no slide. The default size is the one the cover and switch cases below start
        // from.
        void build (bool toneOn, int width = 1045, int height = 234)
        {
            controls.automate ("tonecontrol", toneOn ? 1.0f : 0.0f);
            section = std::make_unique<ToneControlSection> (controls.sliders(), controls.buttons(), controls.labels());
            section->setSize (width, height);
        }

        // Both helpers dereference the section or its controls, so build must have run first.
        ZelkAudio::ThreadSafeButton& powerSwitch() { return *controls.buttons()[toneSwitch]; }
        juce::Rectangle<int> coverBounds() const { return section->getCover().getBounds(); }
    };
}

TEST_F (ToneSectionFixture, CoverCoversTheSectionWhileOffAndLiesBelowItWhileOn)
{
    struct Case
    {
        bool on;
        int width, height;
        juce::Rectangle<int> cover;
    };

    // When off, the cover fills the section's local bounds. When on, it sits one full height
    // lower: at 522 x 117 it starts at y 117, just below the visible area.
    const Case cases[] = {
        { false, 1045, 234, { 0, 0, 1045, 234 } },
        { true, 1045, 234, { 0, 234, 1045, 234 } },
        { false, 522, 117, { 0, 0, 522, 117 } },
        { true, 522, 117, { 0, 117, 522, 117 } },
    };

    for (const auto& c : cases)
    {
        build (c.on, c.width, c.height);
        EXPECT_EQ (coverBounds(), c.cover) << "on " << c.on << " at " << c.width << " x " << c.height;
        EXPECT_FALSE (section->isCoverSliding());
        // Resetting lets the next build construct a fresh section over the same shared controls.
        section.reset();
    }
}

TEST_F (ToneSectionFixture, AutomationAndClicksSlideTheCoverAndAResizeEndsTheSlide)
{
    build (false);
    ASSERT_EQ (coverBounds(), juce::Rectangle<int> (0, 0, 1045, 234));

    controls.automate ("tonecontrol", 1.0f);
    EXPECT_TRUE (section->isCoverSliding()) << "automation starts the slide, as a click does";

    // A one-pixel resize in the middle of the slide stops it, and the cover moves straight to the
    // on position for the new height, y 235.
    section->setSize (1045, 235);
    EXPECT_FALSE (section->isCoverSliding());
    EXPECT_EQ (coverBounds(), juce::Rectangle<int> (0, 235, 1045, 235)) << "at once where the new state wants it";

    // The switch was turned on by automation, so this click turns it off and starts a slide back
    // over the section.
    clickToggle (powerSwitch());
    EXPECT_FALSE (powerSwitch().getToggleState());
    EXPECT_TRUE (section->isCoverSliding());

    section->setSize (1045, 234);
    EXPECT_EQ (coverBounds(), juce::Rectangle<int> (0, 0, 1045, 234));

    // Left to run, the slide ends in place on its own.
    clickToggle (powerSwitch());
    // Waits up to 3000 ms for the slide to finish by itself, with no resize to cut it short.
    EXPECT_TRUE (dispatchUntil ([this] { return ! section->isCoverSliding(); }, 3000));
    EXPECT_EQ (coverBounds(), juce::Rectangle<int> (0, 234, 1045, 234));
}

TEST_F (ToneSectionFixture, PowerSwitchIsASquareCentredNearTheTop)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> expected;
    };

    // The square is centred horizontally: at 1045 wide, (1045 - 65) / 2 = 490, and at 522 wide,
    // (522 - 32) / 2 = 245. Adding one pixel of height leaves it where it was.
    const Case cases[] = {
        { 1045, 234, { 490, 5, 65, 65 } },
        { 1045, 235, { 490, 5, 65, 65 } },
        { 522, 117, { 245, 2, 32, 32 } },
    };

    build (true);

    for (const auto& c : cases)
    {
        section->setSize (c.width, c.height);
        EXPECT_EQ (powerSwitch().getBounds(), c.expected) << c.width << " x " << c.height;
    }
}

TEST_F (ToneSectionFixture, TakesInTheSevenControlsWithTheSwitchAndCoverOnTop)
{
    build (false);

    for (const int index : toneSliders)
    {
        auto* slider = controls.sliders()[index];
        EXPECT_EQ (slider->getParentComponent(), section.get()) << index;
        EXPECT_TRUE (slider->isVisible());
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (controls.labels()[index]->getParentComponent(), section.get()) << index;
        EXPECT_NE (&slider->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel()) << index;
    }

    // Bottom to top: controls and boxes, the two name overlays, the cover, the switch.
    const int children = section->getNumChildComponents();
    // The switch is the topmost child, so it stays clickable while the cover lies over everything
    // else.
    EXPECT_EQ (section->getChildComponent (children - 1), &powerSwitch());
    EXPECT_EQ (section->getChildComponent (children - 2), &section->getCover());
    // The names overlay sits directly below the units overlay, and both lie under the cover.
    EXPECT_EQ (section->getChildComponent (children - 4), &section->names);
    EXPECT_EQ (section->getChildComponent (children - 3), &section->units);

    // The untouched controls stay where GenEditor keeps them.
    EXPECT_NE (controls.sliders()[13]->getParentComponent(), section.get());
}

TEST_F (ToneSectionFixture, HoveringANumberBoxLightsItsKnobsNameButNeverAUnit)
{
    build (true);
    auto* saturate = controls.sliders()[8];

    hover (*controls.labels()[8], true);
    // Hover lighting is animated, so the test waits up to 2000 ms for the name's hover amount to
    // reach full.
    ASSERT_TRUE (dispatchUntil ([&] { return section->names.getHoverAmount (saturate) >= 1.0f; }, 2000));
    EXPECT_EQ (section->units.getHoverAmount (saturate), 0.0f);
    EXPECT_EQ (section->names.getHoverAmount (controls.sliders()[7]), 0.0f) << "Noise stays at rest";

    hover (*controls.labels()[8], false);
    EXPECT_TRUE (dispatchUntil ([&] { return section->names.getHoverAmount (saturate) <= 0.0f; }, 2000));
}
