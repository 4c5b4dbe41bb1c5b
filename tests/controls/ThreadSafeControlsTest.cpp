/*
 * Tests ThreadSafeSlider and ThreadSafeButton by calling their mouse handlers directly with events
 * built by mouseEvent, then checking the press, hover and wheel callbacks they fire, their atomic
 * pressed and hovered flags, and the slider's value or the button's toggle state. The fixtures put
 * one control inside a parent and add a press callback that appends each call to a vector, so a
 * full click should leave a down record followed by an up record. Further tests delete a control
 * from inside a callback, disable an ancestor, switch off mouse interception and query the static
 * isHostReservedChord.
 */
#include "MouseEvents.h"

#include "controls/ThreadSafeButton.h"
#include "controls/ThreadSafeSlider.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace hush::test;
using ZelkAudio::ThreadSafeButton;
using ZelkAudio::ThreadSafeComponent;
using ZelkAudio::ThreadSafeSlider;

namespace
{
    // One press callback call: whether it reported the press or the release, and the modifiers
    // passed with it.
    struct PressRecord
    {
        bool isDown;
        juce::ModifierKeys mods;
    };

    // A horizontal slider 0 to 100 in whole steps at 50, inside a parent, recording its press callbacks.
    struct SliderFixture : ::testing::Test
    {
        juce::Component parent;
        ThreadSafeSlider slider { "Warble" };
        std::vector<PressRecord> presses;

        SliderFixture()
        {
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            slider.setRange (0.0, 100.0, 1.0);
            slider.setValue (50.0, juce::dontSendNotification);
            parent.setBounds (0, 0, 400, 100);
            slider.setBounds (10, 10, 300, 30);
            parent.addAndMakeVisible (slider);
            // The callback captures this, so the records land in the fixture's own vector, which
            // each test clears or inspects.
            slider.pressCallbacks.add ([this] (bool isDown, juce::ModifierKeys mods) { presses.push_back ({ isDown, mods }); });
        }
    };

    struct ButtonFixture : ::testing::Test
    {
        juce::Component parent;
        // Held by unique_ptr so a test can destroy the button from inside its own onClick.
        std::unique_ptr<ThreadSafeButton> button = std::make_unique<ThreadSafeButton> ("Tone Control");
        std::vector<PressRecord> presses;
        // Counts onClick calls, so a test can check each case adds exactly one.
        int clicks = 0;

        ButtonFixture()
        {
            parent.setBounds (0, 0, 200, 100);
            button->setBounds (10, 10, 100, 30);
            parent.addAndMakeVisible (*button);
            button->pressCallbacks.add ([this] (bool isDown, juce::ModifierKeys mods) { presses.push_back ({ isDown, mods }); });
            button->onClick = [this] { ++clicks; };
        }
    };

    // The left button with Ctrl held, shared by the slider and button case tables.
    const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
}

TEST_F (SliderFixture, MouseButtonsAndKeysDecideWhetherAPressMovesTheSlider)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool moves;
    };

    const Case cases[] = {
        { "left button drags", leftButton, true },
        // Off macOS Command is Control: a Ctrl-drag is JUCE's fine drag and must work.
        { "Ctrl with the left button drags finely", ctrlLeft, true },
        { "the right button only marks the press", rightButton, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts again from the middle value with no records, so one case's drag cannot
        // carry into the next.
        slider.setValue (50.0, juce::dontSendNotification);
        presses.clear();

        // From x 150 to x 250 on the 300 px wide slider: a 100 px rightward drag, which for a
        // moving case must take the value above 50.
        const juce::Point<float> from (150.0f, 15.0f), to (250.0f, 15.0f);
        slider.mouseDown (mouseEvent (slider, from, c.mods, 1, from));
        // The pressed flag is set for every case, including the right button, even where no press
        // callback fires.
        EXPECT_TRUE (slider.pressed.load());
        slider.mouseDrag (mouseEvent (slider, to, c.mods, 1, from, true));
        slider.mouseUp (mouseEvent (slider, to, c.mods, 1, from, true));
        EXPECT_FALSE (slider.pressed.load());

        // With whole steps, a drag that moves at all leaves the value above 50, while a non-moving
        // case leaves it at exactly 50.
        EXPECT_EQ (slider.getValue() > 50.0, c.moves);

        if (c.moves)
        {
            ASSERT_EQ (presses.size(), 2u);
            EXPECT_TRUE (presses[0].isDown);
            EXPECT_FALSE (presses[1].isDown);
            // The press record carries the same modifiers the event had, Ctrl included.
            EXPECT_EQ (presses[0].mods, c.mods);
        }
        else
        {
            // A right-button press sets the pressed flag but reports nothing to the press
            // callbacks.
            EXPECT_TRUE (presses.empty());
        }
    }
}

TEST_F (SliderFixture, HoverFlagFollowsThePointerBeforeTheCallbacksRun)
{
    std::vector<std::pair<bool, bool>> calls; // (argument, flag seen by the callback)
    // The callback reads the hovered flag as well as its argument, to show the flag is already
    // updated when the callbacks run.
    slider.hoverCallbacks.add ([&] (bool isHovered) { calls.push_back ({ isHovered, slider.hovered.load() }); });

    slider.mouseEnter (mouseEvent (slider, { 5.0f, 5.0f }));
    EXPECT_TRUE (slider.hovered.load());
    slider.mouseExit (mouseEvent (slider, { 500.0f, 5.0f }));
    EXPECT_FALSE (slider.hovered.load());

    const std::vector<std::pair<bool, bool>> expected { { true, true }, { false, false } };
    EXPECT_EQ (calls, expected);
}

TEST_F (SliderFixture, WheelCallbacksBracketTheMove)
{
    std::vector<std::pair<bool, double>> calls; // (beforeMove, value at the call)
    // The callback records the value at each call, so the two calls show which side of the move
    // they fall on.
    slider.wheelCallbacks.add ([&] (const juce::MouseWheelDetails&, bool beforeMove)
                               { calls.push_back ({ beforeMove, slider.getValue() }); });

    juce::MouseWheelDetails wheel {};
    // A positive deltaY, which the test expects to raise the value.
    wheel.deltaY = 0.5f;
    slider.mouseWheelMove (mouseEvent (slider, { 150.0f, 15.0f }), wheel);

    ASSERT_EQ (calls.size(), 2u);
    EXPECT_TRUE (calls[0].first);
    // The first call comes before the move, so it still sees the fixture's value of 50.
    EXPECT_EQ (calls[0].second, 50.0);
    EXPECT_FALSE (calls[1].first);
    EXPECT_GT (calls[1].second, 50.0);
}

TEST_F (ButtonFixture, EveryClickTogglesAndReportsDownAndUp)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
    };

    const Case cases[] = {
        { "left button", leftButton },
        // Off macOS a Ctrl-click is an ordinary click; the button must not be left stuck down.
        { "Ctrl with the left button", ctrlLeft },
        { "right button", rightButton },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presses.clear();
        // Taken fresh for each case because the toggle state carries over from the previous case.
        const bool before = button->getToggleState();
        const int clicksBefore = clicks;

        button->mouseDown (mouseEvent (*button, { 5.0f, 5.0f }, c.mods));
        // Every case, right button included, puts the button in buttonDown while pressed.
        EXPECT_EQ (button->getState(), juce::Button::buttonDown);
        button->mouseUp (mouseEvent (*button, { 5.0f, 5.0f }, c.mods));

        // Every case flips the toggle state and fires onClick once, right button and Ctrl
        // included.
        EXPECT_NE (button->getToggleState(), before);
        EXPECT_EQ (clicks, clicksBefore + 1);
        EXPECT_NE (button->getState(), juce::Button::buttonDown);
        ASSERT_EQ (presses.size(), 2u);
        EXPECT_TRUE (presses[0].isDown);
        EXPECT_FALSE (presses[1].isDown);
    }
}

TEST_F (ButtonFixture, WheelCallsNoCallbackAndHoverIsReported)
{
    std::vector<bool> hovers;
    int wheelCalls = 0;
    button->hoverCallbacks.add ([&] (bool isHovered) { hovers.push_back (isHovered); });
    button->wheelCallbacks.add ([&] (const juce::MouseWheelDetails&, bool) { ++wheelCalls; });

    button->mouseEnter (mouseEvent (*button, { 5.0f, 5.0f }));
    button->mouseWheelMove (mouseEvent (*button, { 5.0f, 5.0f }), juce::MouseWheelDetails {});
    button->mouseExit (mouseEvent (*button, { 500.0f, 5.0f }));

    EXPECT_EQ (hovers, (std::vector<bool> { true, false }));
    EXPECT_EQ (wheelCalls, 0);
}

TEST_F (ButtonFixture, AClickThatDeletesTheButtonEndsCleanly)
{
    // A toggle that closes the panel holding it: after the click nothing may touch the button any more.
    button->onClick = [this] { button.reset(); };

    // The calls go through raw because onClick empties the unique_ptr during mouseUp; raw is not
    // used after that.
    auto* raw = button.get();
    raw->mouseDown (mouseEvent (*raw, { 5.0f, 5.0f }, leftButton));
    raw->mouseUp (mouseEvent (*raw, { 5.0f, 5.0f }, leftButton));

    EXPECT_EQ (button, nullptr);
    // Only the press is recorded: the release callbacks must not run once onClick has destroyed
    // the button.
    ASSERT_EQ (presses.size(), 1u) << "the release must not reach the deleted button's callbacks";
    EXPECT_TRUE (presses[0].isDown);
}

TEST (ThreadSafeControls, APressCallbackThatDeletesTheSliderStopsTheWalk)
{
    auto slider = std::make_unique<ThreadSafeSlider> ("Flutter");
    slider->setBounds (0, 0, 200, 20);
    int laterCalls = 0;
    // Two press callbacks: the first destroys the slider, and the second must then not run.
    slider->pressCallbacks.add ([&] (bool, juce::ModifierKeys) { slider.reset(); });
    slider->pressCallbacks.add ([&] (bool, juce::ModifierKeys) { ++laterCalls; });

    auto* raw = slider.get();
    raw->mouseDown (mouseEvent (*raw, { 50.0f, 10.0f }, leftButton));

    // The same mouseDown that ran the first callback has emptied the unique_ptr.
    EXPECT_EQ (slider, nullptr);
    EXPECT_EQ (laterCalls, 0);
}

TEST (ThreadSafeControls, QueriesAnswerForTheWholeParentChain)
{
    juce::Component grandParent, parent;
    ThreadSafeSlider slider ("Flutter Speed Time");
    ThreadSafeButton button ("Warble Time Mode");
    grandParent.setBounds (0, 0, 300, 300);
    parent.setBounds (10, 10, 200, 200);
    slider.setBounds (5, 6, 100, 20);
    button.setBounds (5, 40, 100, 20);
    grandParent.addAndMakeVisible (parent);
    parent.addAndMakeVisible (slider);
    parent.addAndMakeVisible (button);

    const std::vector<ThreadSafeComponent*> controls { &slider, &button };

    for (auto* control : controls)
        EXPECT_TRUE (control->isEnabledThreadSafe());

    // Only the grandparent is disabled, so isEnabledThreadSafe must look at every ancestor and not
    // just the control's own flag.
    grandParent.setEnabled (false);

    for (auto* control : controls)
        EXPECT_FALSE (control->isEnabledThreadSafe()) << control->getNameThreadSafe();

    EXPECT_EQ (slider.getNameThreadSafe(), "Flutter Speed Time");
    EXPECT_EQ (button.getNameThreadSafe(), "Warble Time Mode");
    // For the button, the name it was constructed with is also its text.
    EXPECT_EQ (button.getButtonText(), "Warble Time Mode");
    // Bounds are reported relative to the parent, as they were set.
    EXPECT_EQ (slider.getBoundsThreadSafe(), juce::Rectangle<int> (5, 6, 100, 20));
}

TEST (ThreadSafeControls, ControlsTakeTheMouseEvenWhenToldNotToIntercept)
{
    juce::Component parent;
    ThreadSafeSlider slider ("Warble");
    ThreadSafeButton button ("Tone Control");
    parent.setBounds (0, 0, 200, 100);
    parent.setVisible (true);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setBounds (0, 0, 100, 50);
    button.setBounds (100, 0, 100, 50);
    parent.addAndMakeVisible (slider);
    parent.addAndMakeVisible (button);
    // Both controls are told to take no clicks, yet getComponentAt must still return them at
    // points inside their bounds.
    slider.setInterceptsMouseClicks (false, false);
    button.setInterceptsMouseClicks (false, false);

    EXPECT_EQ (parent.getComponentAt (50, 25), &slider);
    EXPECT_EQ (parent.getComponentAt (150, 25), &button);
}

TEST (ThreadSafeControls, OnlyMacOSReservesTheControlCommandChord)
{
    struct Case
    {
        juce::ModifierKeys mods;
        bool onMac, reserved;
    };

    const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
    const juce::ModifierKeys ctrlAndCommand { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::commandModifier };
    // Ctrl with Command counts as reserved only when onMac is true; Ctrl alone, Alt and no
    // modifiers never do.
    const Case cases[] = {
        { ctrlAndCommand, true, true },
        { ctrlAndCommand, false, false },
        { ctrl, false, false },
        { juce::ModifierKeys (juce::ModifierKeys::altModifier), true, false },
        { {}, true, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ThreadSafeComponent::isHostReservedChord (c.mods, c.onMac), c.reserved)
            << c.mods.getRawFlags() << " onMac " << c.onMac;
}
