/*
 * Tests the editable value label attached to a slider. It covers number and note formatting, the
 * editor's input limits and commits, mouse handling passed through to the slider with shared hover
 * and press flags, painting for each state, and destruction order. `KeyedLabel` presses Return and
 * Escape by calling the editor listener methods directly. `pumpMessages` then lets the posted
 * change messages finish the edit.
 */
#include "MouseEvents.h"

#include "controls/NoteValueTranslator.h"
#include "controls/SliderLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace hush::test;
using ZelkAudio::SliderLabel;
using ZelkAudio::ThreadSafeSlider;

namespace
{
    // A horizontal slider with no text box, 300 x 30, so only the label shows its value.
    std::unique_ptr<ThreadSafeSlider> makeSlider (const juce::String& name, double minimum, double maximum, double step)
    {
        auto slider = std::make_unique<ThreadSafeSlider> (name);
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider->setRange (minimum, maximum, step);
        slider->setBounds (0, 0, 300, 30);
        return slider;
    }

    // A single-colour ARGB image, used as state art.
    juce::Image solid (juce::Colour colour, int width = 10, int height = 10)
    {
        juce::Image image (juce::Image::ARGB, width, height, false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // A label whose editor keys can be pressed without a focused window: headless, the editor's own Return and
    // Escape arrive as posted messages behind the change messages, which end the edit first for want of focus.
    struct KeyedLabel : SliderLabel
    {
        using SliderLabel::SliderLabel;

        void type (const juce::String& text)
        {
            // `ASSERT_NE` in a void function returns early if no editor appeared, so the next line
            // is skipped.
            showEditor();
            ASSERT_NE (getCurrentTextEditor(), nullptr);
            // The second argument is false, so no change message is sent and the typed text waits
            // for a key.
            getCurrentTextEditor()->setText (text, false);
        }

        // Calls the label's own listener handlers, not the editor's key handling, so no focus is
        // needed.
        void pressReturn() { textEditorReturnKeyPressed (*getCurrentTextEditor()); }
        void pressEscape() { textEditorEscapeKeyPressed (*getCurrentTextEditor()); }
    };
}

// Each case passes a value and an interval; the interval's decimal places set the digits shown. In
// the expected output the last digit is cut, not rounded, and results that read as zero drop the
// minus sign.
TEST (SliderLabelFormat, NumbersFollowTheIntervalsDecimals)
{
    struct Case
    {
        double value, interval;
        const char* expected;
    };

    const Case cases[] = {
        { 12.0, 0.1, "12.0" },
        { -3.5, 0.1, "-3.5" },
        { 0.25, 0.1, "0.2" }, // cut, not rounded
        { -0.04, 0.1, "0.0" },
        { 2.5e-14, 0.1, "0.0" },
        { 12.04, 0.1, "12.0" },
        { 7.5, 0.5, "7.5" },
        { 0.125, 0.01, "0.12" },
        { 50.0, 1.0, "50" },
        { 3.0000001, 0.1, "3.0" },
        // Single-precision parameter values arrive with a tail of binary noise.
        { (double) 3.3f, (double) 0.1f, "3.3" },
        { (double) -23.9f, (double) 0.1f, "-23.9" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SliderLabel::formatNumber (c.value, c.interval), c.expected) << c.value << " step " << c.interval;
}

TEST (SliderLabelFormat, NoteValuesOffAndTheSlidersOwnValue)
{
    auto sync = makeSlider ("Flutter Speed Sync", 1.0, 13.0, 1.0);
    // The third argument is a note translator, so values are shown as note fractions rather than
    // numbers.
    SliderLabel syncLabel (*sync, true, new SliderLabel::NoteValueTranslator());

    struct Case
    {
        double value;
        const char* expected;
    };

    // A synchronous notification updates the label text before the check.
    for (const auto& c : { Case { 8.0, "1/16" }, Case { 1.0, "1/64T" }, Case { 13.0, "1/4T" } })
    {
        sync->setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (syncLabel.getText(), c.expected);
    }

    SliderLabel::NoteValueTranslator translator;
    // 22.9 still maps to "4/1", but 23 and anything below 1 give "N/A". Even 1e300 must not
    // overflow into a valid index.
    for (const auto& c : { Case { 17.0, "1/2" }, Case { 22.9, "4/1" }, Case { 23.0, "N/A" }, Case { 0.5, "N/A" },
                           Case { -1.0, "N/A" }, Case { 1e300, "N/A" } })
        EXPECT_EQ (translator.valueToText (c.value), c.expected) << c.value;

    auto noise = makeSlider ("Noise", 0.0, 100.0, 1.0);
    // With `offAtMinimum` set, the minimum of 0 reads "Off", while other values show as plain
    // numbers.
    noise->offAtMinimum = true;
    SliderLabel noiseLabel (*noise, true, nullptr);
    EXPECT_EQ (noiseLabel.formatValue(), "Off");
    noise->setValue (40.0, juce::sendNotificationSync);
    EXPECT_EQ (noiseLabel.getText(), "40");
}

TEST (SliderLabelInput, LimitsComeFromTheRangeOrTheTranslator)
{
    struct Case
    {
        const char* name;
        double minimum, maximum, step;
        bool withTranslator;
        const char* allowed;
        int length;
    };

    // The length is the longest text the range can produce. For example, 0..100 allows 3
    // characters, 500..5000 allows 4, and -24..24 with one decimal allows 5 for "-24.0". Note
    // texts also allow 5, for "1/64T".
    const Case cases[] = {
        { "Flutter", 0.0, 100.0, 1.0, false, "0123456789", 3 },
        { "Warble Speed Time", 500.0, 5000.0, 1.0, false, "0123456789", 4 },
        { "Volume", -24.0, 24.0, (double) 0.1f, false, "0123456789.,-", 5 },
        { "Warble Speed Sync", 14.0, 22.0, 1.0, true, "123468TtDd/", 5 },
        // A sync slider without a translator still takes note texts.
        { "Flutter Speed SYNC", 1.0, 13.0, 1.0, false, "123468TtDd/", 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto slider = makeSlider (c.name, c.minimum, c.maximum, c.step);
        SliderLabel label (*slider, true, c.withTranslator ? new SliderLabel::NoteValueTranslator() : nullptr);
        EXPECT_EQ (label.getAllowedCharacters(), c.allowed);
        EXPECT_EQ (label.getMaximumTextLength(), c.length);
    }
}

TEST (SliderLabelInput, TheEditorSitsAtItsOffsetAndRefusesWhatTheLimitsExclude)
{
    auto volume = makeSlider ("Volume", -24.0, 24.0, 0.1);
    SliderLabel label (*volume, true, nullptr);
    label.setBounds (0, 0, 80, 30);
    // The offsets are fractions of the label size: 0.1 × 80 = 8, and -0.25 × 30 = -7.5, which
    // lands at -7.
    label.setEditorOffset (0.1f, -0.25f);

    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // The slider starts at 0, shown with one decimal because the step is 0.1.
    EXPECT_EQ (editor->getText(), "0.0");
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (8, -7, 80, 30));
    // The editor takes the label's hover text colour.
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), label.hoverTextColour);

    editor->selectAll();
    // 'x' is refused as not allowed. The remaining "-12.345" is then cut to the 5-character limit,
    // giving "-12.3".
    editor->insertTextAtCaret ("-1x2.345");
    EXPECT_EQ (editor->getText(), "-12.3");
}

TEST (SliderLabelInput, CommittedTextsSetTheSliderWithinItsRange)
{
    struct Case
    {
        const char* what;
        double minimum, maximum, step;
        bool withTranslator;
        const char* typed;
        double expected;
        const char* shown;
    };

    // Out-of-range input is clamped, and empty text gives 0. "42.6" snaps to 43. Lower-case note
    // text is accepted. Unknown note text falls to the first note, index 1.
    const Case cases[] = {
        { "comma as decimal point", -24.0, 24.0, 0.1, false, "3,5", 3.5, "3.5" },
        { "beyond the range", -24.0, 24.0, 0.1, false, "-30", -24.0, "-24.0" },
        { "empty text", 0.0, 100.0, 1.0, false, "", 0.0, "0" },
        { "snapped to the step", 0.0, 100.0, 1.0, false, "42.6", 43.0, "43" },
        { "note text in lower case", 1.0, 13.0, 1.0, true, "1/8t", 10.0, "1/8T" },
        { "unknown note text", 1.0, 13.0, 1.0, true, "1/3", 1.0, "1/64T" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto slider = makeSlider ("Slider", c.minimum, c.maximum, c.step);
        // Starting five steps above the minimum means every expected result is an actual change,
        // so exactly one notification is due.
        slider->setValue (c.minimum + c.step * 5.0, juce::dontSendNotification);
        KeyedLabel label (*slider, true, c.withTranslator ? new SliderLabel::NoteValueTranslator() : nullptr);
        label.setBounds (0, 0, 80, 30);

        int valueChanges = 0;
        slider->onValueChange = [&] { ++valueChanges; };

        label.type (c.typed);
        label.pressReturn();
        // Lets the posted messages finish the edit and deliver the value change.
        pumpMessages (20);

        EXPECT_FALSE (label.isBeingEdited());
        EXPECT_EQ (valueChanges, 1) << "the slider's listeners hear of the typed value";
        EXPECT_DOUBLE_EQ (slider->getValue(), c.expected);
        EXPECT_EQ (label.getText(), c.shown);
    }
}

TEST (SliderLabelInput, EscapeLeavesSliderAndTextAlone)
{
    auto slider = makeSlider ("Flutter", 0.0, 100.0, 1.0);
    // The value is set with the default notification, so the label's text catches up during the
    // pump below.
    slider->setValue (25.0);
    KeyedLabel label (*slider, true, nullptr);
    label.setBounds (0, 0, 80, 30);

    label.type ("99");
    label.pressEscape();
    pumpMessages (20);

    EXPECT_FALSE (label.isBeingEdited());
    // Escape discards the typed "99", so both slider and label keep 25.
    EXPECT_EQ (slider->getValue(), 25.0);
    EXPECT_EQ (label.getText(), "25");
}

TEST (SliderLabelMouse, TheLabelDrivesItsSliderAndSharesItsFlags)
{
    juce::Component parent;
    auto slider = makeSlider ("Flutter", 0.0, 100.0, 1.0);
    // A rotary style that responds to vertical drags, so an upward drag on the label must raise
    // the value.
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider->setValue (50.0);
    SliderLabel label (*slider, true, nullptr);
    parent.addAndMakeVisible (label);
    label.setBounds (0, 0, 80, 30);

    std::vector<bool> labelHovers, labelPresses;
    label.hoverCallbacks.add ([&] (bool isHovered) { labelHovers.push_back (isHovered); });
    label.pressCallbacks.add ([&] (bool isDown, juce::ModifierKeys) { labelPresses.push_back (isDown); });

    label.mouseEnter (mouseEvent (label, { 5.0f, 5.0f }));
    EXPECT_TRUE (label.hovered.load());
    EXPECT_TRUE (slider->hovered.load());

    label.mouseDown (mouseEvent (label, { 40.0f, 15.0f }, leftButton, 1, { 40.0f, 15.0f }));
    EXPECT_TRUE (label.pressed.load());
    EXPECT_TRUE (slider->pressed.load());
    // Dragging from y 15 up to -60 moves 75 pixels upward, all relative to the press point.
    label.mouseDrag (mouseEvent (label, { 40.0f, -60.0f }, leftButton, 1, { 40.0f, 15.0f }, true));
    label.mouseUp (mouseEvent (label, { 40.0f, -60.0f }, leftButton, 1, { 40.0f, 15.0f }, true));
    EXPECT_FALSE (label.pressed.load());
    EXPECT_FALSE (slider->pressed.load());
    EXPECT_GT (slider->getValue(), 50.0) << "an upward drag on the label turns the knob up";

    const double beforeWheel = slider->getValue();
    juce::MouseWheelDetails wheel {};
    // A negative wheel delta turns the slider down.
    wheel.deltaY = -0.5f;
    label.mouseWheelMove (mouseEvent (label, { 5.0f, 5.0f }), wheel);
    EXPECT_LT (slider->getValue(), beforeWheel);

    label.mouseExit (mouseEvent (label, { 500.0f, 5.0f }));
    EXPECT_FALSE (slider->hovered.load());

    // Each callback list sees exactly one enter and one exit, and one press and one release, in
    // that order.
    EXPECT_EQ (labelHovers, (std::vector<bool> { true, false }));
    EXPECT_EQ (labelPresses, (std::vector<bool> { true, false }));
}

TEST (SliderLabelMouse, ADisabledLabelIgnoresTheMouse)
{
    juce::Component parent;
    auto slider = makeSlider ("Flutter", 0.0, 100.0, 1.0);
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider->setValue (50.0);
    SliderLabel label (*slider, true, nullptr);
    parent.addAndMakeVisible (label);
    label.setBounds (0, 0, 80, 30);
    // Disabling the parent disables the label too, so every mouse handler below must do nothing.
    parent.setEnabled (false);

    int callbacks = 0;
    label.hoverCallbacks.add ([&] (bool) { ++callbacks; });
    label.pressCallbacks.add ([&] (bool, juce::ModifierKeys) { ++callbacks; });

    label.mouseEnter (mouseEvent (label, { 5.0f, 5.0f }));
    drag (label, { 40.0f, 15.0f }, { 40.0f, -60.0f }, leftButton);
    // The fields are deltaX, deltaY and the reversed, smooth and inertial flags.
    label.mouseWheelMove (mouseEvent (label, { 5.0f, 5.0f }), juce::MouseWheelDetails { 0.0f, 0.5f, false, false, false });

    EXPECT_FALSE (label.isEnabledThreadSafe());
    EXPECT_FALSE (label.hovered.load());
    EXPECT_FALSE (slider->hovered.load());
    EXPECT_FALSE (slider->pressed.load());
    EXPECT_EQ (slider->getValue(), 50.0);
    EXPECT_EQ (callbacks, 0);
}

TEST (SliderLabelPaint, BackgroundFollowsTheStateWithAnOutlineForMissingArt)
{
    auto slider = makeSlider ("Volume", -24.0, 24.0, 0.1);
    SliderLabel label (*slider, true, nullptr);
    label.setBounds (0, 0, 100, 30);
    // As this test reads them, the arguments are the normal, hover and disabled text colours.
    label.setTextColours (juce::Colour (0xff00ff00), juce::Colour (0xffffff00), juce::Colour (0xff808080));

    const juce::Colour normalArt (0xffff0000), hoverArt (0xff0000ff);
    // Pairs each state with its art. The disabled state has none, and the pressed art is too
    // narrow to count.
    const std::pair<int, juce::Image> images[4] = {
        { SliderLabel::disabledState, {} },
        { SliderLabel::normalState, solid (normalArt) },
        { SliderLabel::hoverState, solid (hoverArt) },
        // Slivers narrower than 3 pixels do not count as art.
        { SliderLabel::pressedState, solid (juce::Colours::white, 2, 10) },
    };
    label.setStateImages (images);

    // The 10 x 10 art is fitted centred: a 30 x 30 square from x 35. (36, 2) is inside it and clear of the text.
    const auto at = [&label] (int x, int y) { return label.createComponentSnapshot (label.getLocalBounds()).getPixelAt (x, y); };

    // With normal art present, no outline is expected.
    EXPECT_EQ (at (36, 2), normalArt);

    label.hovered = true;
    EXPECT_EQ (at (36, 2), hoverArt);

    label.pressed = true;
    // With no usable pressed art, an outline appears at the left edge (0, 15), in the hover colour
    // because the label is still hovered.
    EXPECT_EQ (at (0, 15), juce::Colour (0xffffff00)) << "pressed and hovered: outline in the hover colour";
    EXPECT_EQ (at (36, 2).getAlpha(), 0) << "the 2-pixel sliver is not drawn";

    label.pressed = false;
    // Editing shows the normal art even though the label was hovered.
    label.showEditor();
    EXPECT_EQ (at (36, 2), normalArt) << "while editing the normal art is drawn";

    // The editor is closed first, so the disabled state is what gets painted.
    label.hideEditor (true);
    label.setEnabled (false);
    EXPECT_EQ (at (0, 15), juce::Colour (0xff808080)) << "no disabled art: outline in the disabled colour";
}

TEST (SliderLabelPaint, TheValueTextIsHiddenWhileEditing)
{
    auto slider = makeSlider ("Flutter", 0.0, 100.0, 1.0);
    slider->setValue (88.0);
    SliderLabel label (*slider, true, nullptr);
    label.setBounds (0, 0, 100, 40);
    label.setTextColours (juce::Colour (0xffffffff), juce::Colour (0xffffffff), juce::Colour (0xff808080));

    const auto countTextPixels = [&label]
    {
        // Counts every non-transparent pixel inside a 2-pixel margin.
        const auto image = label.createComponentSnapshot (label.getLocalBounds().reduced (2));
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    };

    // More than 20 lit pixels shows that "88" was drawn.
    EXPECT_GT (countTextPixels(), 20);

    label.showEditor();
    // Hide the editor's own text so only the label's drawing is counted.
    label.getCurrentTextEditor()->setVisible (false);
    EXPECT_EQ (countTextPixels(), 0);
}

TEST (SliderLabelLifetime, EitherSideMayGoFirst)
{
    {
        // A label destroyed before its slider: the hover callback it left behind must not reach it.
        auto slider = makeSlider ("Warble", 0.0, 100.0, 1.0);
        auto label = std::make_unique<SliderLabel> (*slider, true, nullptr);
        label.reset();

        slider->mouseEnter (mouseEvent (*slider, { 5.0f, 5.0f }));
        slider->setValue (30.0, juce::sendNotificationSync);
        EXPECT_TRUE (slider->hovered.load());
    }
    {
        // A slider destroyed first: the label must not unregister from it.
        auto slider = makeSlider ("Warble", 0.0, 100.0, 1.0);
        auto label = std::make_unique<SliderLabel> (*slider, true, nullptr);
        // The slider goes first, and the label's destructor must then run without touching it.
        slider.reset();
        label.reset();
    }
}
