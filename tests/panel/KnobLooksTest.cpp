/*
 * Tests the knob looks. TimeKnobLAF::getTickValues chooses tick values from a slider's range and
 * name, and the speed sliders of the shared controls get those scales. The flutter look colours a
 * large knob's ticks by value, hover and enabled state. Each look hides the thumb dot and has its
 * pictures loaded, and the bar look fills from the left unless constructed with true. LargeKnob
 * draws a 228-pixel rotary slider under a parent, and tickColour samples a snapshot at the angle
 * that the same rotary range gives each tick value.
 */
#include "PanelTestSupport.h"

#include "panel/FlutterKnobLAF.h"
#include "panel/HiLoCutLAF.h"
#include "panel/TimeKnobLAF.h"
#include "panel/ToneControlKnobLAF.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hush::test;

namespace
{
    // Builds count values spaced by step. For example, (45, 50, 10) gives 45, 95, up to 495.
    juce::Array<float> ticksFrom (float first, float step, int count)
    {
        juce::Array<float> values;

        for (int i = 0; i < count; ++i)
            values.add (first + step * (float) i);

        return values;
    }

    // These are the rotary start and end angles in radians, as setRotaryParameters takes them.
    // tickColour maps values across the same range.
    constexpr float panelStartAngle = 3.85f;
    constexpr float panelEndAngle = 8.7f;

    /** A large knob at its panel size and rotary range, drawn with the flutter look. */
    struct LargeKnob
    {
        HushSwayMachineUI::FlutterKnobLAF look;
        // The parent exists so that a test can disable the knob through its ancestor.
        juce::Component parent;
        ZelkAudio::ThreadSafeSlider knob { "Warble" };

        LargeKnob()
        {
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            knob.setRotaryParameters (panelStartAngle, panelEndAngle, true);
            knob.setRange (0.0, 100.0, 1.0);
            knob.setLookAndFeel (&look);
            knob.setBounds (0, 0, 228, 228);
            parent.setBounds (0, 0, 228, 228);
            parent.addAndMakeVisible (knob);
        }

        // Clears the knob's look in the destructor body, before any member is destroyed.
        ~LargeKnob() { knob.setLookAndFeel (nullptr); }

        /** The colour drawn in the middle of the tick of value v. */
        juce::Colour tickColour (const juce::Image& picture, float v) const
        {
            // For example, v = 50 gives 3.85 + 4.85 * 0.5 = 6.275 radians. The radius is halfway
            // between 0.62 and 0.75 of the 114-pixel half-width, which is 78.09. Angles run
            // clockwise from straight up, so x adds r sin and y subtracts r cos from the centre
            // (114, 114).
            const float angle = panelStartAngle + (panelEndAngle - panelStartAngle) * v / 100.0f;
            const float radius = (0.75f + 0.62f) / 2.0f * 114.0f;
            return picture.getPixelAt (juce::roundToInt (114.0f + radius * std::sin (angle)),
                                       juce::roundToInt (114.0f - radius * std::cos (angle)));
        }
    };
}

TEST (SpeedKnobTicks, FollowTheRangeAndTheKnobsName)
{
    struct Case
    {
        const char* name;
        double minimum, maximum;
        juce::Array<float> ticks;
    };

    // Sync ranges step by 1. "Odd Time" cuts 12.7 to 12, then steps by 50 while the value stays
    // within 120: 12, 62, 112.
    const Case cases[] = {
        // Ten ticks, the last at 495: 500 itself gets none.
        { "Flutter Speed Time", 45.0, 500.0, ticksFrom (45.0f, 50.0f, 10) },
        { "Warble Speed Time", 500.0, 5000.0, ticksFrom (500.0f, 250.0f, 19) },
        { "Some time", 0.0, 2000.0, ticksFrom (0.0f, 50.0f, 41) },
        { "Some TIME", 0.0, 2000.5, ticksFrom (0.0f, 250.0f, 9) },
        { "Flutter Speed Sync", 1.0, 13.0, ticksFrom (1.0f, 1.0f, 13) },
        { "Warble Speed Sync", 14.0, 22.0, ticksFrom (14.0f, 1.0f, 9) },
        // The first tick is the minimum cut to a whole number.
        { "Odd Time", 12.7, 120.0, ticksFrom (12.0f, 50.0f, 3) },
    };

    for (const auto& c : cases)
    {
        // The slider is built with the case's name because getTickValues reads the name as well as
        // the range.
        juce::Slider slider (c.name);
        slider.setRange (c.minimum, c.maximum);
        EXPECT_EQ (HushSwayMachineUI::TimeKnobLAF::getTickValues (slider), c.ticks) << c.name;
    }
}

TEST (SpeedKnobTicks, GenEditorsSpeedKnobsGetTheirScales)
{
    GenControls controls;
    // The sizes 19, 13 and 9 match the warble-time, flutter-sync and warble-sync cases above.
    EXPECT_EQ (HushSwayMachineUI::TimeKnobLAF::getTickValues (*controls.sliders()[3]), ticksFrom (45.0f, 50.0f, 10));
    EXPECT_EQ (HushSwayMachineUI::TimeKnobLAF::getTickValues (*controls.sliders()[11]).size(), 19);
    EXPECT_EQ (HushSwayMachineUI::TimeKnobLAF::getTickValues (*controls.sliders()[2]).size(), 13);
    EXPECT_EQ (HushSwayMachineUI::TimeKnobLAF::getTickValues (*controls.sliders()[10]).size(), 9);
}

TEST (LargeKnobTicks, TicksAtOrBelowTheValueTakeTheArcColoursTheOthersTheLightOne)
{
    // "light" is the colour for ticks above the value. The other three are the at-or-below colours
    // for the normal, hovered and disabled states.
    const juce::Colour light (0xffb7cbd5), normal (0xff2f2f2f), hovered (0xff1a1a1a), disabled (0xff121212);

    struct Case
    {
        const char* what;
        double value;
        bool hover, enabled;
        juce::Colour atOrBelow;
    };

    const Case cases[] = {
        { "at 0 every tick is light", 0.0, false, true, light },
        { "at 50", 50.0, false, true, normal },
        { "at 50 hovered", 50.0, true, true, hovered },
        { "at 50 disabled", 50.0, false, false, disabled },
        { "at 100", 100.0, false, true, normal },
    };

    for (const auto& c : cases)
    {
        LargeKnob rig;
        rig.knob.setValue (c.value, juce::dontSendNotification);
        // hovered is set directly on the slider, with no mouse events.
        rig.knob.hovered = c.hover;
        rig.parent.setEnabled (c.enabled);
        // The snapshot is taken at scale 1, so its pixels match the coordinates tickColour
        // computes.
        const auto picture = rig.knob.createComponentSnapshot (rig.knob.getLocalBounds(), true, 1.0f);

        // Samples nine ticks, every 12.5 from 0 to 100. Comparing toString values makes a mismatch
        // print both colours.
        for (float v = 0.0f; v <= 100.0f; v += 12.5f)
        {
            const auto expected = (double) v <= c.value ? c.atOrBelow : light;
            EXPECT_EQ (rig.tickColour (picture, v).toString(), expected.toString()) << c.what << ", tick " << v;
        }
    }
}

TEST (ProductLooks, NoThumbDotAndBarsFilledFromTheLeft)
{
    HushSwayMachineUI::FlutterKnobLAF flutter;
    HushSwayMachineUI::TimeKnobLAF time;
    HushSwayMachineUI::ToneControlKnobLAF tone (false);
    HushSwayMachineUI::HiLoCutLAF bar;

    EXPECT_FALSE (flutter.shouldDrawThumb());
    EXPECT_FALSE (time.shouldDrawThumb());
    EXPECT_FALSE (tone.shouldDrawThumb());
    EXPECT_FALSE (bar.isFilledFromRight());
    // Constructed with true, the bar look fills from the right; the default one does not.
    EXPECT_TRUE (HushSwayMachineUI::HiLoCutLAF (true).isFilledFromRight());

    // Every picture the looks draw is in the store and parses.
    EXPECT_NE (flutter.knob, nullptr);
    EXPECT_NE (time.knob, nullptr);
    EXPECT_NE (time.shine, nullptr);
    EXPECT_NE (tone.knob, nullptr);
    EXPECT_NE (tone.shine, nullptr);
}
