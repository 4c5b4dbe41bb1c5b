// The panel reaches GenEditor's controls by fixed index; these tests pin what happens when the arrays and the
// indices disagree.

#include "LooseControls.h"

#include "editor/EditorTestSupport.h"
#include "editor/GenEditor.h"
#include "engine/HushSwayMachineAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

using hush::test::LooseControls;
using HushSwayMachineUI::PanelControls;

// The real processor's GenEditor must produce arrays that pass the same check the panel runs on
// the arrays it is given.
TEST (PanelControls, GenEditorsArraysMatchThePanelsIndices)
{
    hush::test::ScopedTemporaryHome home;
    HushSwayMachineAudioProcessor processor;
    GenEditor genEditor (processor.getGenWrapper());

    const auto result = PanelControls::check (genEditor.sliders, genEditor.buttons, genEditor.comboBoxes,
                                              genEditor.sliderLabels);
    // The error message is streamed out so that a failure names the first mismatch.
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
}

TEST (PanelControls, EveryKindOfMismatchIsNamed)
{
    // Each case pairs a way of breaking a matching set of controls with a fragment that the
    // resulting error message must contain.
    struct Case
    {
        const char* what;
        std::function<void (LooseControls&)> breakIt;
        const char* expectedInMessage;
    };

    const Case cases[] = {
        { "two sliders swapped", [] (LooseControls& c) { c.sliders.swap (2, 3); }, "slider 2 is \"Flutter Speed Time\"" },
        { "a slider missing", [] (LooseControls& c) { c.labels.removeLast(); c.sliders.removeLast(); }, "15 sliders expected, 14 found" },
        { "a parameter added", [] (LooseControls& c) { c.sliders.add (std::make_unique<ZelkAudio::ThreadSafeSlider> ("Age")); }, "16 found" },
        { "a label showing another slider", [] (LooseControls& c) { c.labels.swap (5, 6); }, "value label 5 is \"Intensity\"" },
        { "toggles reordered", [] (LooseControls& c) { c.buttons.swap (0, 2); }, "toggle 0 is \"Warble Time Mode\"" },
        { "a toggle missing", [] (LooseControls& c) { c.buttons.removeLast(); }, "3 toggles expected, 2 found" },
        { "combo boxes swapped", [] (LooseControls& c) { c.comboBoxes.swap (0, 1); }, "combo box 0 is \"Tape Flutter Type\"" },
        { "a null entry", [] (LooseControls& c) { c.buttons.set (1, nullptr); }, "toggle 1 is missing" },
    };

    for (const auto& testCase : cases)
    {
        // Each case gets a fresh LooseControls, and the check before breaking it proves the
        // baseline matches, so a failure is down to that case alone.
        LooseControls controls;
        ASSERT_TRUE (controls.check().wasOk()) << testCase.what;

        testCase.breakIt (controls);
        const auto result = controls.check();

        EXPECT_TRUE (result.failed()) << testCase.what;
        // The message only has to contain the fragment, so it may also report further mismatches.
        EXPECT_TRUE (result.getErrorMessage().contains (testCase.expectedInMessage))
            << testCase.what << ": " << result.getErrorMessage();
    }
}

TEST (PanelControls, MismatchedArraysAreReplacedByDisabledStandIns)
{
    LooseControls given;
    // Swapping sliders 13 and 14 is enough to fail the check, which makes the constructor stop
    // using the given arrays.
    given.sliders.swap (13, 14);

    PanelControls controls (given.sliders, given.buttons, given.comboBoxes, given.labels);

    EXPECT_TRUE (controls.checkResult.failed());
    EXPECT_NE (&controls.sliders, &given.sliders);
    ASSERT_EQ (controls.sliders.size(), PanelControls::numSliders);
    ASSERT_EQ (controls.labels.size(), PanelControls::numSliders);
    ASSERT_EQ (controls.buttons.size(), PanelControls::numButtons);
    ASSERT_EQ (controls.comboBoxes.size(), PanelControls::numComboBoxes);
    // The slider at warbleSlider's index is a new one named "warble" and is disabled, and the new
    // arrays pass the same check the given ones failed.
    EXPECT_EQ (controls.sliders[PanelControls::warbleSlider]->getName(), "warble");
    EXPECT_FALSE (controls.sliders[PanelControls::warbleSlider]->isEnabled());
    EXPECT_TRUE (PanelControls::check (controls.sliders, controls.buttons, controls.comboBoxes, controls.labels).wasOk());

    LooseControls matching;
    PanelControls accepted (matching.sliders, matching.buttons, matching.comboBoxes, matching.labels);
    EXPECT_TRUE (accepted.checkResult.wasOk());
    // With matching input the panel keeps references to the given arrays themselves, as the
    // address comparison shows.
    EXPECT_EQ (&accepted.sliders, &matching.sliders);
    EXPECT_EQ (&accepted.labels, &matching.labels);
}
