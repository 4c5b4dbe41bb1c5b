/*
 * Draws the looks and feels into images and checks single pixels. The toggle-button look must pick
 * its drawing from toggle, enabled, hover and down state. The rotary look masks its arc, follows
 * its fill flags, places its thumb dot and changes colour for hover and disabled. The bar look
 * places its thumb, runs its fill to the thumb inside the mask, and draws rotary sliders as bars.
 */
#include "controls/DrawableButtonLAF.h"
#include "controls/HorizontalSliderLAF.h"
#include "controls/RoundedRotaryArcLAF.h"
#include "controls/ThreadSafeSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using ZelkAudio::ThreadSafeSlider;

namespace
{
    // A one-colour rectangle drawable, used as button drawings, backgrounds and thumbs.
    std::unique_ptr<juce::Drawable> filled (juce::Rectangle<float> area, juce::Colour colour)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        juce::Path path;
        path.addRectangle (area);
        drawable->setPath (path);
        drawable->setFill (colour);
        return drawable;
    }

    // A square frame: the outer square with the inner one cut out (even-odd), spanning 0..100 in both directions.
    std::unique_ptr<juce::Drawable> frameMask (float inner0, float inner1)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        juce::Path path;
        path.addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
        path.addRectangle (inner0, inner0, inner1 - inner0, inner1 - inner0);
        // Even-odd filling turns the inner square into a hole.
        path.setUsingNonZeroWinding (false);
        drawable->setPath (path);
        drawable->setFill (juce::Colours::black);
        return drawable;
    }

    // Renders the component through whichever look and feel is set on it at the time.
    juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds());
    }

    // The angle runs clockwise from straight up, the way rotary angles do. For example, radius 45
    // at angle 0 gives (50, 5).
    juce::Point<int> onCircle (float radius, float angle, juce::Point<float> centre = { 50.0f, 50.0f })
    {
        return juce::Point<float> (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle))
            .roundToInt();
    }

    constexpr float startAngle = -2.35619449f; // -135 degrees
    // +135 degrees, which leaves a 90-degree gap at the bottom of the knob.
    constexpr float endAngle = 2.35619449f;

    // Pure primaries, so an exact pixel comparison shows which colour was used.
    const juce::Colour arcColour (0xffff0000), arcHover (0xff00ff00), arcDisabled (0xff0000ff);
    const juce::Colour transparent (0x00000000);
}

//==============================================================================
TEST (DrawableButtonLook, PicksTheDrawingForToggleAndButtonState)
{
    // Counts overlay calls instead of drawing anything, so each case can check whether an overlay
    // was requested.
    struct OverlayCounter : DrawableButtonLAF
    {
        using DrawableButtonLAF::DrawableButtonLAF;
        void drawButtonOverlay (juce::Graphics&, juce::ToggleButton&, bool, bool, juce::Rectangle<float>) override
        {
            ++overlays;
        }
        int overlays = 0;
    };

    const juce::Rectangle<float> unit (0.0f, 0.0f, 10.0f, 10.0f);
    // Each colour differs in one channel level, so the centre pixel shows which drawing was
    // painted.
    const juce::Colour offDisabled (0xff110000), offNormal (0xff220000), offHover (0xff330000), offDown (0xff440000),
        onNormal (0xff005500), onDown (0xff007700);

    // The "on" row has no disabled and no hover drawing.
    OverlayCounter look (filled (unit, offDisabled), filled (unit, offNormal), filled (unit, offHover), filled (unit, offDown),
                         nullptr, filled (unit, onNormal), nullptr, filled (unit, onDown));

    struct Case
    {
        const char* what;
        bool on, enabled, highlighted, down;
        juce::Colour centre;
        bool overlay;
    };

    const Case cases[] = {
        { "off normal", false, true, false, false, offNormal, true },
        { "off hover", false, true, true, false, offHover, true },
        { "down wins over hover", false, true, true, true, offDown, true },
        { "disabled wins over down", false, false, true, true, offDisabled, true },
        { "on down", true, true, false, true, onDown, true },
        { "on disabled borrows its normal drawing, faded", true, false, false, false, onNormal.withAlpha (0.5f), true },
        // No drawing for "on hover": a plain outline and the name, no overlay.
        { "missing drawing, enabled", true, true, true, false, transparent, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component parent;
        juce::ToggleButton button ("Tone Control");
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 60, 40);
        button.setToggleState (c.on, juce::dontSendNotification);
        // Disabling the parent makes the button report itself disabled.
        parent.setEnabled (c.enabled);

        juce::Image image (juce::Image::ARGB, 60, 40, true);
        juce::Graphics g (image);
        look.overlays = 0;
        // Calls drawToggleButton directly, so the highlight and down flags come from the case and
        // not from the mouse.
        look.drawToggleButton (g, button, c.highlighted, c.down);

        const auto centre = image.getPixelAt (30, 20);
        // The alpha may be one step off after the half fade, so the exact colour is compared only
        // for opaque expectations.
        EXPECT_NEAR (centre.getAlpha(), c.centre.getAlpha(), 1);
        if (c.centre.getAlpha() == 255)
            EXPECT_EQ (centre, c.centre);
        EXPECT_EQ (look.overlays, c.overlay ? 1 : 0);
    }
}

TEST (DrawableButtonLook, FallbackOutlineIsBrightWhenOnAndHalfBrightWhenOff)
{
    // With no drawings at all, only the fallback outline is drawn.
    DrawableButtonLAF look (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    juce::ToggleButton button ("Tone Control");
    button.setBounds (0, 0, 60, 40);

    for (const bool on : { true, false })
    {
        button.setToggleState (on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 60, 40, true);
        juce::Graphics g (image);
        look.drawToggleButton (g, button, false, false);

        // The pixel at the left edge, halfway down, lies on the outline.
        const auto edge = image.getPixelAt (0, 20);
        EXPECT_GE (juce::jmin (edge.getRed(), edge.getGreen(), edge.getBlue()), 250) << "white";
        EXPECT_NEAR (edge.getAlpha(), on ? 255 : 128, 1);
    }
}

//==============================================================================
namespace
{
    // A 100 x 100 rotary slider spanning 0..100 over -135..+135 degrees. It sits in a parent so
    // that tests can disable it through the parent.
    struct KnobFixture : ::testing::Test
    {
        juce::Component parent;
        ThreadSafeSlider slider { "Warble" };

        KnobFixture()
        {
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            slider.setRotaryParameters (startAngle, endAngle, true);
            slider.setRange (0.0, 100.0, 0.0);
            parent.addAndMakeVisible (slider);
            slider.setBounds (0, 0, 100, 100);
        }

        // The look is set only for the snapshot, so the slider never keeps a look that is
        // destroyed at the end of a test.
        juce::Image draw (RoundedRotaryArcLAF& look)
        {
            slider.setLookAndFeel (&look);
            auto image = snapshot (slider);
            slider.setLookAndFeel (nullptr);
            return image;
        }

        static std::unique_ptr<RoundedRotaryArcLAF> makeLook (bool withMask, bool fromStart, bool fromCentre,
                                                              std::unique_ptr<juce::Drawable> background = nullptr)
        {
            // The frame lies between the outer square and the 30..70 hole, so the arc can show
            // only in that band.
            const auto mask = withMask ? frameMask (30.0f, 70.0f) : nullptr;
            return std::make_unique<RoundedRotaryArcLAF> (std::move (background), mask, nullptr, 0, arcColour, arcHover,
                                                          arcDisabled, fromStart, fromCentre, nullptr);
        }
    };

    // Suppresses the thumb, so only the arc can light the probes.
    struct NoThumb : RoundedRotaryArcLAF
    {
        using RoundedRotaryArcLAF::RoundedRotaryArcLAF;
        bool shouldDrawThumb() override { return false; }
    };
}

TEST_F (KnobFixture, TheArcShowsOnlyThroughTheMask)
{
    auto look = makeLook (true, true, false);
    // A value of 100 lights the whole range. Of the probes, (15, 30) is up and to the left inside
    // the frame, and (50, 95) lies in the bottom gap.
    slider.setValue (100.0);
    const auto image = draw (*look);

    EXPECT_EQ (image.getPixelAt (15, 30), arcColour) << "in the frame, inside the arc";
    EXPECT_EQ (image.getPixelAt (50, 40).getAlpha(), 0) << "in the mask's hole";
    EXPECT_EQ (image.getPixelAt (50, 95).getAlpha(), 0) << "in the frame, below the arc's gap";
}

TEST_F (KnobFixture, ArcDirectionFollowsTheFillFlags)
{
    // Probes in the frame at -40 and +40 degrees; the middle of the range points straight up.
    const auto left = onCircle (45.0f, -0.698f), right = onCircle (45.0f, 0.698f);

    struct Case
    {
        const char* what;
        bool fromStart, fromCentre;
        double value;
        bool leftLit, rightLit;
    };

    // A value of 40 sits at -135 + 0.4 * 270 = -27 degrees, so an arc from the start covers -40
    // but not +40. From the centre, 25 reaches left of straight up and 75 reaches right of it.
    const Case cases[] = {
        { "from centre, below the middle", false, true, 25.0, true, false },
        { "from centre, above the middle", false, true, 75.0, false, true },
        { "from start, above the middle", true, false, 75.0, true, true },
        { "both flags: from start wins", true, true, 40.0, true, false },
        { "neither flag: no arc", false, false, 100.0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        NoThumb look (nullptr, frameMask (30.0f, 70.0f), nullptr, 0, arcColour, arcHover, arcDisabled, c.fromStart,
                      c.fromCentre, nullptr);
        slider.setValue (c.value);
        slider.setLookAndFeel (&look);
        const auto image = snapshot (slider);
        slider.setLookAndFeel (nullptr);

        EXPECT_EQ (image.getPixelAt (left.x, left.y) == arcColour, c.leftLit);
        EXPECT_EQ (image.getPixelAt (right.x, right.y) == arcColour, c.rightLit);
    }
}

TEST_F (KnobFixture, ThumbDotSitsAtTheValueAngleAndNeedsTheMask)
{
    slider.setValue (50.0); // straight up
    // At radius 38 the dot lands at (50, 12), inside the frame. With the mask, the dot shows even
    // though neither fill flag is set.
    const auto dot = onCircle (38.0f, 0.0f);

    auto withMask = makeLook (true, false, false);
    EXPECT_EQ (draw (*withMask).getPixelAt (dot.x, dot.y), arcColour);

    // Without a mask, neither the dot nor the arc shows, even with fill-from-start on.
    auto withoutMask = makeLook (false, true, false);
    const auto image = draw (*withoutMask);
    EXPECT_EQ (image.getPixelAt (dot.x, dot.y).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (15, 30).getAlpha(), 0) << "no mask, no arc";
}

TEST_F (KnobFixture, HoverAndDisabledChangeTheArcAndFadeTheBackground)
{
    auto look = makeLook (true, true, false, filled ({ 0.0f, 0.0f, 10.0f, 10.0f }, juce::Colours::white));
    slider.setValue (100.0);

    slider.hovered = true;
    auto image = draw (*look);
    EXPECT_EQ (image.getPixelAt (15, 30), arcHover);
    // The background shows through the mask's hole.
    EXPECT_EQ (image.getPixelAt (50, 40), juce::Colours::white);

    parent.setEnabled (false);
    image = draw (*look);
    EXPECT_EQ (image.getPixelAt (15, 30), arcDisabled) << "disabled wins over hover";
    // Disabled: the arc takes the disabled colour, and the background is drawn at about half
    // opacity.
    EXPECT_NEAR (image.getPixelAt (50, 40).getAlpha(), 128, 1) << "background at half opacity";
}

// A plain juce::Slider lacks ThreadSafeSlider's hovered flag, yet still gets the normal arc
// colour.
TEST (KnobLook, APlainJuceSliderIsDrawnWithoutItsFlags)
{
    auto look = std::make_unique<RoundedRotaryArcLAF> (nullptr, frameMask (30.0f, 70.0f), nullptr, 0, arcColour, arcHover,
                                                       arcDisabled, true, false, nullptr);
    juce::Slider plain (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    plain.setRotaryParameters (startAngle, endAngle, true);
    plain.setRange (0.0, 100.0);
    plain.setValue (100.0);
    plain.setBounds (0, 0, 100, 100);
    plain.setLookAndFeel (look.get());

    EXPECT_EQ (snapshot (plain).getPixelAt (15, 30), arcColour);
    plain.setLookAndFeel (nullptr);
}

TEST (KnobLook, ScaleMarksLightUpToTheValue)
{
    const juce::Colour inactive (0xff404040), active (0xffff0000), activeHighlighted (0xff00ff00),
        activeDisabled (0xff0000ff);
    const juce::Array<float> marks { 0.0f, 50.0f, 100.0f };

    struct Case
    {
        const char* what;
        double value;
        bool highlighted, enabled;
        juce::Colour atZero, atFifty, atHundred;
    };

    const Case cases[] = {
        { "at 0 every mark is inactive, 0 included", 0.0, false, true, inactive, inactive, inactive },
        { "a mark equal to the value is active", 50.0, false, true, active, active, inactive },
        { "highlighted", 100.0, true, true, activeHighlighted, activeHighlighted, activeHighlighted },
        { "disabled wins over highlighted", 60.0, true, false, activeDisabled, activeDisabled, inactive },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component parent;
        juce::Slider slider;
        parent.addAndMakeVisible (slider);
        slider.setRange (0.0, 100.0);
        slider.setValue (c.value);
        parent.setEnabled (c.enabled);

        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        // The area's radius is 50, so the factors 0.9 and 0.6 put the marks between radii 45 and
        // 30, and the probes sit at the midpoint, 37.5.
        RoundedRotaryArcLAF::ValueArc arc;
        arc.area = { 0.0f, 0.0f, 100.0f, 100.0f };
        arc.firstRadiusFactor = 0.9f;
        arc.secondRadiusFactor = 0.6f;
        arc.rotaryStartAngle = startAngle;
        arc.rotaryEndAngle = endAngle;
        arc.lineThickness = 4.0f;
        arc.highlighted = c.highlighted;
        arc.colours = { inactive, active, activeHighlighted, activeDisabled };
        RoundedRotaryArcLAF::drawValueArc (g, marks, slider, arc);

        const auto probe = [&image] (float angle)
        {
            const auto p = onCircle (37.5f, angle);
            return image.getPixelAt (p.x, p.y);
        };

        // Marks at 0, 50 and 100 sit at the start angle, straight up and the end angle. A mark at
        // or below the value lights, except at a value of 0, where none do.
        EXPECT_EQ (probe (startAngle), c.atZero);
        EXPECT_EQ (probe (0.0f), c.atFifty);
        EXPECT_EQ (probe (endAngle), c.atHundred);
    }
}

//==============================================================================
namespace
{
    // A 200 x 20 horizontal bar slider spanning 0..100, in a parent so that tests can disable it.
    struct BarFixture : ::testing::Test
    {
        juce::Component parent;
        ThreadSafeSlider slider { "Intensity" };

        BarFixture()
        {
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            slider.setRange (0.0, 100.0, 0.0);
            parent.addAndMakeVisible (slider);
            slider.setBounds (0, 0, 200, 20);
        }

        juce::Image draw (HorizontalSliderLAF& look)
        {
            slider.setLookAndFeel (&look);
            auto image = snapshot (slider);
            slider.setLookAndFeel (nullptr);
            return image;
        }
    };

    // A bar-shaped mask (200 x 20) with a hole from x 120 to 140.
    std::unique_ptr<juce::Drawable> barMask()
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        juce::Path path;
        path.addRectangle (0.0f, 0.0f, 200.0f, 20.0f);
        path.addRectangle (120.0f, 0.0f, 20.0f, 20.0f);
        // Even-odd filling turns the 120..140 rectangle into a hole.
        path.setUsingNonZeroWinding (false);
        drawable->setPath (path);
        drawable->setFill (juce::Colours::black);
        return drawable;
    }

    const juce::Colour fill (0xffff0000);

    struct FromRight : HorizontalSliderLAF
    {
        using HorizontalSliderLAF::HorizontalSliderLAF;
        bool isFilledFromRight() override { return true; }
    };

    struct FromOrigin : HorizontalSliderLAF
    {
        using HorizontalSliderLAF::HorizontalSliderLAF;
        bool hasFillOrigin() override { return true; }
        double getFillOrigin() override { return 50.0; }
    };
}

TEST_F (BarFixture, ThumbAreaKeepsHalfAThumbAndTheEndMarginFromTheEnds)
{
    struct Case
    {
        const char* what;
        bool withThumb;
        int height;
        double value, skew;
        float margin;
        int position;
        juce::Rectangle<float> area;
    };

    // A 10 x 20 thumb drawing: aspect 0.5, so at a height of 20 the thumb is 9 wide and the track runs 4..196.
    const Case cases[] = {
        { "middle", true, 20, 50.0, 1.0, 0.0f, 100, { 95.5f, 0.0f, 9.0f, 20.0f } },
        { "start", true, 20, 0.0, 1.0, 0.0f, 4, { -0.5f, 0.0f, 9.0f, 20.0f } },
        { "end", true, 20, 100.0, 1.0, 0.0f, 196, { 191.5f, 0.0f, 9.0f, 20.0f } },
        { "end margin at the start", true, 20, 0.0, 1.0, 0.1f, 23, { 18.5f, 0.0f, 9.0f, 20.0f } },
        { "end margin at the end", true, 20, 100.0, 1.0, 0.1f, 176, { 171.5f, 0.0f, 9.0f, 20.0f } },
        { "skewed", true, 20, 50.0, 2.0, 0.0f, 52, { 47.5f, 0.0f, 9.0f, 20.0f } },
        { "odd height", true, 21, 50.0, 1.0, 0.0f, 100, { 95.25f, -0.5f, 9.5f, 21.0f } },
        { "no thumb drawing: aspect 0.1", false, 20, 100.0, 1.0, 0.0f, 200, { 199.5f, 0.0f, 1.0f, 20.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HorizontalSliderLAF look (nullptr, nullptr, fill,
                                  c.withThumb ? filled ({ 0.0f, 0.0f, 10.0f, 20.0f }, juce::Colours::white) : nullptr);
        look.thumbEndMargin = c.margin;
        slider.setSize (200, c.height);
        slider.setSkewFactor (c.skew);
        slider.setValue (c.value);

        // Starts at -1, so the check also shows that getThumbArea wrote the position.
        int position = -1;
        EXPECT_EQ (look.getThumbArea (slider, position), c.area);
        EXPECT_EQ (position, c.position);
    }
}

TEST_F (BarFixture, FillRunsToTheThumbInsideTheMask)
{
    slider.setValue (80.0); // thumb centre near x 160

    struct Case
    {
        const char* what;
        std::unique_ptr<HorizontalSliderLAF> look;
        bool at50, at100, at130, at180;
    };

    // From the left, the fill covers 50 and 110 but stops before 180. From the right, it covers
    // only 180. From an origin at 50 (near x 100), it covers 110 but not 50. The default colour is
    // transparent, so that case fills nothing.
    Case cases[] = {
        { "from the left", std::make_unique<HorizontalSliderLAF> (nullptr, barMask(), fill, nullptr), true, true, false, false },
        { "from the right", std::make_unique<FromRight> (nullptr, barMask(), fill, nullptr), false, false, false, true },
        { "from an origin at 50", std::make_unique<FromOrigin> (nullptr, barMask(), fill, nullptr), false, true, false, false },
        { "no fill colour", std::make_unique<HorizontalSliderLAF> (nullptr, barMask(), juce::Colour(), nullptr), false, false, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto image = draw (*c.look);
        EXPECT_EQ (image.getPixelAt (50, 10) == fill, c.at50);
        EXPECT_EQ (image.getPixelAt (110, 10) == fill, c.at100);
        EXPECT_EQ (image.getPixelAt (130, 10) == fill, c.at130) << "the hole in the mask";
        EXPECT_EQ (image.getPixelAt (180, 10) == fill, c.at180);
    }
}

TEST_F (BarFixture, HoverFadesTheFillAndDisablingChangesNothing)
{
    HorizontalSliderLAF look (nullptr, barMask(), fill, filled ({ 0.0f, 0.0f, 10.0f, 20.0f }, juce::Colours::white));
    slider.setValue (60.0);

    const auto normal = draw (look);
    EXPECT_EQ (normal.getPixelAt (50, 10), fill);

    parent.setEnabled (false);
    const auto disabled = draw (look);
    // The probes include both edges of the mask's hole, so disabling must leave every pixel
    // unchanged.
    for (const int x : { 10, 50, 120, 121, 125, 190 })
        EXPECT_EQ (disabled.getPixelAt (x, 10), normal.getPixelAt (x, 10)) << x;

    parent.setEnabled (true);
    slider.hovered = true;
    // Hover draws the fill at about 0.7 opacity: 0.7 * 255 is about 178.
    EXPECT_NEAR (draw (look).getPixelAt (50, 10).getAlpha(), 178, 1);
}

TEST_F (BarFixture, ARotarySliderIsDrawnAsABar)
{
    HorizontalSliderLAF look (nullptr, barMask(), fill, nullptr);
    slider.setValue (30.0);
    const auto linear = draw (look);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    const auto rotary = draw (look);

    // The probes cluster around the thumb near x 60, where the two styles would differ most.
    for (const int x : { 10, 55, 59, 61, 65, 150 })
        EXPECT_EQ (rotary.getPixelAt (x, 10), linear.getPixelAt (x, 10)) << x;
}
