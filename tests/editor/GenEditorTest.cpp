/*
 * Tests the generic editor built over the processor's wrapped parameters: which controls it makes
 * and in what order, what its value labels accept, how its list lays out rows, that a mouse drag
 * undoes as one step, and that parameter changes made on another thread reach the controls. Each
 * test gets a fresh fixture whose processor is prepared before the editor is made over the
 * processor's wrapper, so controls and parameters share one state. Tests reach controls by index
 * into the editor's sliders, buttons and combo boxes, so those indices follow the order the first
 * test checks.
 */
#include "tests/controls/MouseEvents.h"

#include "editor/GenEditor.h"
#include "engine/HushSwayMachineAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using namespace hush::test;

namespace
{
    struct GenEditorFixture : ::testing::Test
    {
        HushSwayMachineAudioProcessor processor;
        GenWrapper& wrapper = processor.getGenWrapper();
        std::unique_ptr<GenEditor> editor;

        GenEditorFixture()
        {
            processor.prepareToPlay (44100.0, 512);
            editor = std::make_unique<GenEditor> (wrapper);
        }

        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            auto* found = wrapper.getParameters().getParameter (id);
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        // The parent of the first slider is taken as the panel holding every row; the layout test
        // checks its bounds.
        juce::Component& holder() { return *editor->sliders[0]->getParentComponent(); }
    };
}

TEST_F (GenEditorFixture, OneControlPerParameterInHostOrder)
{
    const juce::StringArray sliderNames { "Bright", "Dark", "Flutter Speed Sync", "Flutter Speed Time", "Flutter",
                                          "Instability", "Intensity", "Noise", "Saturate", "Volume",
                                          "Warble Speed Sync", "Warble Speed Time", "Warble Width", "Warble", "Width" };
    const juce::StringArray buttonNames { "Flutter Time Mode", "Tone Control", "Warble Time Mode" };
    const juce::StringArray comboNames { "Instability Type", "Tape Flutter Type" };

    // Sizes are asserted first so the indexed loops below never read past an array.
    ASSERT_EQ (editor->sliders.size(), sliderNames.size());
    ASSERT_EQ (editor->sliderLabels.size(), sliderNames.size());
    ASSERT_EQ (editor->buttons.size(), buttonNames.size());
    ASSERT_EQ (editor->comboBoxes.size(), comboNames.size());

    for (int i = 0; i < sliderNames.size(); ++i)
    {
        EXPECT_EQ (editor->sliders[i]->getName(), sliderNames[i]);
        EXPECT_EQ (editor->sliderLabels[i]->getName(), sliderNames[i]);
        EXPECT_FALSE (editor->sliders[i]->offAtMinimum);
        // Only the sync speeds read as note values.
        EXPECT_EQ (editor->sliderLabels[i]->getText().containsChar ('/'), i == 2 || i == 10) << sliderNames[i];
    }

    for (int i = 0; i < buttonNames.size(); ++i)
        EXPECT_EQ (editor->buttons[i]->getName(), buttonNames[i]);

    for (int i = 0; i < comboNames.size(); ++i)
        EXPECT_EQ (editor->comboBoxes[i]->getName(), comboNames[i]);

    // The second box, Tape Flutter Type, has four items; index 3 is "Loose" with id 4.
    EXPECT_EQ (editor->comboBoxes[1]->getNumItems(), 4);
    EXPECT_EQ (editor->comboBoxes[1]->getItemText (3), "Loose");
    EXPECT_EQ (editor->comboBoxes[1]->getItemId (3), 4);
}

TEST_F (GenEditorFixture, ValueLabelsTakeTheInputEachParameterAllows)
{
    struct Case
    {
        int slider;
        const char* allowed;
        int length;
    };

    const Case cases[] = {
        { 4, "0123456789", 3 },       // Flutter, percent
        { 11, "0123456789", 4 },      // Warble Speed Time, 500 to 5000 ms
        { 9, "0123456789.,-", 5 },    // Volume, -24 to 24 dB in steps of 0.1
        { 2, "123468TtDd/", 5 },      // Flutter Speed Sync
        { 10, "123468TtDd/", 5 },     // Warble Speed Sync
    };

    for (const auto& c : cases)
    {
        const auto& label = *editor->sliderLabels[c.slider];
        EXPECT_EQ (label.getAllowedCharacters(), c.allowed) << label.getName();
        EXPECT_EQ (label.getMaximumTextLength(), c.length) << label.getName();
    }

    // Setting Volume to 12 must show one decimal place in its label once messages are pumped.
    editor->sliders[9]->setValue (12.0);
    pumpMessages (20);
    EXPECT_EQ (editor->sliderLabels[9]->getText(), "12.0");
}

TEST_F (GenEditorFixture, ListLayoutGivesEachControlARowBesideItsName)
{
    editor->setSize (800, 500);
    // The holder takes the editor's width but a height of its own, 760, more than the editor's
    // 500.
    EXPECT_EQ (holder().getBounds(), juce::Rectangle<int> (0, 0, 800, 760));

    // Rows go buttons, then combo boxes, then sliders, 38 pixels apart from y 13; the fourth row,
    // the first combo box, sits at 13 + 38 * 3 = 127, and the twentieth ends at 13 + 38 * 19 + 25
    // = 760, the holder's height.
    juce::Array<juce::Component*> rows;
    for (auto* b : editor->buttons) rows.add (b);
    for (auto* c : editor->comboBoxes) rows.add (c);
    for (auto* s : editor->sliders) rows.add (s);

    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i]->getBounds(), juce::Rectangle<int> (200, 13 + 38 * i, 585, 25)) << rows[i]->getName();

    EXPECT_EQ (editor->sliders[0]->getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (editor->sliders[0]->getTextBoxWidth(), 90);

    // At width 215 nothing is left beyond the name column, so every row must be zero wide.
    editor->setSize (215, 500);
    for (auto* row : rows)
        EXPECT_EQ (row->getWidth(), 0) << "all of a narrow list goes to the names";
}

TEST_F (GenEditorFixture, ADragIsOneUndoableStep)
{
    editor->setSize (800, 760);
    auto& warble = *editor->sliders[13];
    // Values are read in the parameter's own units so they compare directly with the slider's
    // value.
    const float before = parameter ("warble").convertFrom0to1 (parameter ("warble").getValue());

    // History is cleared so the single undo below can only undo this drag.
    wrapper.getUndoManager().clearUndoHistory();
    const auto area = warble.getLocalBounds().toFloat();
    // Drags from 20% to 60% of the slider's width along its centre line.
    drag (warble, { area.getWidth() * 0.2f, area.getCentreY() }, { area.getWidth() * 0.6f, area.getCentreY() }, leftButton);
    pumpMessages (300); // the parameter state writes values into its tree on a timer

    const float after = parameter ("warble").convertFrom0to1 (parameter ("warble").getValue());
    ASSERT_NE (after, before);
    EXPECT_FLOAT_EQ ((float) warble.getValue(), after);

    ASSERT_TRUE (wrapper.getUndoManager().canUndo());
    // One undo must restore both the parameter and the slider, so the whole drag was one step.
    wrapper.getUndoManager().undo();
    pumpMessages (100);

    EXPECT_FLOAT_EQ (parameter ("warble").convertFrom0to1 (parameter ("warble").getValue()), before);
    EXPECT_FLOAT_EQ ((float) warble.getValue(), before);
}

TEST_F (GenEditorFixture, ChangesFromOtherThreadsReachTheControls)
{
    // The writes are joined before pumping, so the controls can only pick them up through messages
    // run on this thread.
    std::thread automation ([this]
    {
        auto& volume = parameter ("volume");
        volume.setValueNotifyingHost (volume.convertTo0to1 (-6.0f));
        auto& tone = parameter ("tonecontrol");
        // Tone Control is flipped from whatever it was, so its check compares against the
        // parameter's new value.
        tone.setValueNotifyingHost (tone.getValue() > 0.5f ? 0.0f : 1.0f);
        auto& flutterType = parameter ("tapefluttertype");
        flutterType.setValueNotifyingHost (flutterType.convertTo0to1 (2.0f));
    });
    automation.join();
    pumpMessages (100);

    EXPECT_NEAR (editor->sliders[9]->getValue(), -6.0, 1e-4);
    EXPECT_EQ (editor->sliderLabels[9]->getText(), "-6.0");
    EXPECT_EQ (editor->buttons[1]->getToggleState(), parameter ("tonecontrol").getValue() > 0.5f);
    // A flutter type of 2 in the parameter's units shows as the item with id 3.
    EXPECT_EQ (editor->comboBoxes[1]->getSelectedId(), 3);
}
