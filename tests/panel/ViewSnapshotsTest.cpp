// The views drawn headless at their design sizes. With HUSH_PANEL_SNAPSHOTS set to a folder, each picture is also
// written there as a PNG for a person to look at.

#include "PanelTestSupport.h"

#include "panel/ComboBoxButtonList.h"
#include "panel/ComboBoxRadioGroup.h"
#include "panel/FlutterKnobLAF.h"
#include "panel/TimeKnobLAF.h"
#include "panel/ToneControlSection.h"
#include "panel/WarbleFlutterNames.h"
#include "resources/EmbeddedArt.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace hush::test;

namespace
{
    // Renders the view's whole local bounds at scale 1, children included. When
    // HUSH_PANEL_SNAPSHOTS names a folder, it also writes name.png there; any old file is deleted
    // first because a juce::FileOutputStream on an existing file appends to it. The picture is
    // returned either way.
    juce::Image snapshot (juce::Component& view, const char* name)
    {
        auto picture = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        const auto folder = juce::SystemStats::getEnvironmentVariable ("HUSH_PANEL_SNAPSHOTS", {});

        if (folder.isNotEmpty())
        {
            const auto file = juce::File (folder).getChildFile (juce::String (name) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (picture, out);
        }

        return picture;
    }

    // Compares only the area the two images share, so a size mismatch never fails here, and rows
    // or columns past the smaller image are ignored.
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;

        for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return count;
    }

    // Where the panel puts the section's children at 1628 x 662, in section coordinates.
    void layOutLikeThePanel (HushSwayMachineUI::ToneControlSection& section, GenControls& controls)
    {
        // For each slider index this gives the knob bounds, the number box bounds, and rectangles
        // for the name and unit overlays. Only the centres of the name and unit rectangles are
        // used, as the points where the overlays place their text.
        struct Place
        {
            int index;
            juce::Rectangle<int> slider, label, name, unit;
        };

        const Place places[] = {
            { 8, { 47, 74, 82, 82 }, { 59, 169, 57, 34 }, { 25, 56, 123, 16 }, { 121, 167, 16, 49 } },
            { 7, { 165, 74, 82, 82 }, { 177, 169, 57, 34 }, { 165, 56, 79, 16 }, { 241, 167, 16, 49 } },
            { 14, { 800, 74, 82, 82 }, { 812, 169, 57, 34 }, { 784, 56, 112, 16 }, { 872, 167, 16, 49 } },
            { 9, { 918, 74, 82, 82 }, { 910, 169, 98, 34 }, { 902, 56, 124, 16 }, { 1012, 167, 16, 49 } },
            { 1, { 292, 84, 360, 46 }, { 662, 90, 89, 35 }, { 287, 68, 120, 16 }, { 753, 85, 16, 49 } },
            { 0, { 292, 167, 360, 46 }, { 662, 170, 89, 35 }, { 302, 146, 120, 16 }, { 753, 167, 16, 49 } },
        };

        // The section is placed at its own origin at 1045 x 234, the size the section tests use,
        // so these places are in section coordinates.
        section.setBounds (0, 0, 1045, 234);

        for (const auto& p : places)
        {
            auto* slider = controls.sliders()[p.index];
            slider->setBounds (p.slider);
            controls.labels()[p.index]->setBounds (p.label);
            section.names.setNamePlacement (slider, p.name.getCentre(), ZelkAudio::getNameFont().withHeight (14.0f));
            section.units.setNamePlacement (slider, p.unit.getCentre(), ZelkAudio::getNameFont().withHeight (16.0f));
        }

        // The icon rectangles are set by hand here because the panel's own layout step does not
        // run for a section drawn on its own.
        section.saturateIconBounds = { 117.0f, 135.0f, 20.0f, 30.0f };
        section.noiseIconBounds = { 234.0f, 141.0f, 24.0f, 23.0f };
        // The thumb end margin scales with panel width: 0.00001 x 1628 = 0.01628.
        section.darkLAF.thumbEndMargin = section.brightLAF.thumbEndMargin = 0.00001f * 1628.0f;
        section.repaint();
    }
}

TEST (ViewSnapshots, ToneSectionShowsItsControlsWhileOnAndTheCoverWhileOff)
{
    GenControls controls;
    // Automation runs before construction, so the first snapshot shows the on state with these
    // values.
    controls.automate ("tonecontrol", 1.0f);
    controls.automate ("volume", -6.0f);
    controls.automate ("saturate", 40.0f);
    HushSwayMachineUI::ToneControlSection section (controls.sliders(), controls.buttons(), controls.labels());
    layOutLikeThePanel (section, controls);
    const auto on = snapshot (section, "tone-section-on");

    controls.automate ("tonecontrol", 0.0f);
    // Calling resized moves the cover into the off position at once instead of leaving it
    // mid-slide, so the off snapshot shows the finished cover.
    section.resized();
    const auto off = snapshot (section, "tone-section-off");

    // The knob area changes under the cover; the switch stays where it was.
    EXPECT_GT (differingPixels (on.getClippedImage ({ 47, 74, 82, 82 }), off.getClippedImage ({ 47, 74, 82, 82 })), 1000);
    // This region is the power switch's square at 1045 x 234, as found in the section tests. Any
    // change in it shows that the switch's drawing follows its state.
    EXPECT_GT (differingPixels (on.getClippedImage ({ 490, 5, 65, 65 }), off.getClippedImage ({ 490, 5, 65, 65 })), 0)
        << "the switch shows its state";
}

TEST (ViewSnapshots, KnobsPlatesListAndSelector)
{
    GenControls controls;
    juce::Component panel;
    // The knob bounds below are panel coordinates at the 1628 x 662 design size.
    panel.setSize (1628, 662);

    HushSwayMachineUI::FlutterKnobLAF flutterLook;
    HushSwayMachineUI::TimeKnobLAF timeLook;
    auto& warble = *controls.sliders()[13];
    auto& warbleTime = *controls.sliders()[11];

    for (auto* knob : { &warble, &warbleTime })
    {
        panel.addAndMakeVisible (knob);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // The rotary start and end angles are given in radians, with stopAtEnd set to true.
        knob->setRotaryParameters (3.85f, 8.7f, true);
    }

    warble.setLookAndFeel (&flutterLook);
    warbleTime.setLookAndFeel (&timeLook);
    warble.setBounds (345, 195, 228, 228);
    warbleTime.setBounds (80, 353, 134, 134);
    // The values are set after the looks are attached, so the snapshots draw them with those
    // looks.
    controls.automate ("warble", 50.0f);
    controls.automate ("warblespeedtime", 2000.0f);
    const auto knobAtHalf = snapshot (warble, "warble-knob-50");
    snapshot (warbleTime, "warble-time-knob-2000");
    controls.automate ("warble", 0.0f);
    // More than 500 pixels must change between the knob at 50 and at 0.
    EXPECT_GT (differingPixels (knobAtHalf, snapshot (warble, "warble-knob-0")), 500);

    HushSwayMachineUI::WarbleFlutterNames plate (warble, false);
    plate.setSize (136, 44);
    const auto unlit = snapshot (plate, "warble-plate-0");
    controls.automate ("warble", 100.0f);
    EXPECT_GT (differingPixels (unlit, snapshot (plate, "warble-plate-100")), 100);

    using EmbeddedArt::drawable;
    // Six pictures for the list's buttons, which by their resource names are the off and on
    // states, each as normal, hover and click.
    HushSwayMachineUI::ComboBoxButtonList list (
        *controls.comboBoxes()[1],
        { drawable (BinaryData::Preset_Off_Normal_svg, BinaryData::Preset_Off_Normal_svgSize),
          drawable (BinaryData::Preset_Off_Hover_svg, BinaryData::Preset_Off_Hover_svgSize),
          drawable (BinaryData::Preset_Off_Click_svg, BinaryData::Preset_Off_Click_svgSize),
          drawable (BinaryData::Preset_On_Normal_svg, BinaryData::Preset_On_Normal_svgSize),
          drawable (BinaryData::Preset_On_Hover_svg, BinaryData::Preset_On_Hover_svgSize),
          drawable (BinaryData::Preset_On_Click_svg, BinaryData::Preset_On_Click_svgSize) });
    list.buttonLAF.textFont = ZelkAudio::getNameFont();
    list.buttonLAF.textColours[0] = juce::Colour (0xff333333);
    list.buttonLAF.textColours[1] = juce::Colour (0xffb3b3b3);
    list.buttonLAF.textHeightFactor = 0.35f;

    // The same text offsets are used for each of the three press indices: the first row gets both
    // x and y offsets, the second row gets only an x offset.
    for (int press = 0; press < 3; ++press)
    {
        list.buttonLAF.textOffsetX[0][press] = -0.033f;
        list.buttonLAF.textOffsetY[0][press] = -0.005f;
        list.buttonLAF.textOffsetX[1][press] = -0.04f;
    }

    list.setSize (285, 234);
    controls.automate ("tapefluttertype", 1.0f);
    snapshot (list, "flutter-type-list");

    // release passes each drawable from its unique_ptr to the OwnedArray, which is then moved into
    // the group.
    juce::OwnedArray<juce::Drawable> pictures;
    pictures.add (drawable (BinaryData::Jitter_Normal_svg, BinaryData::Jitter_Normal_svgSize).release());
    pictures.add (drawable (BinaryData::Slow_Normal_svg, BinaryData::Slow_Normal_svgSize).release());
    HushSwayMachineUI::ComboBoxRadioGroup group (*controls.comboBoxes()[0], std::move (pictures));
    group.textFont = ZelkAudio::getNameFont();
    group.cycleMode = true;
    group.setSize (180, 79);
    controls.automate ("instabilitytype", 0.0f);
    const auto slow = snapshot (group, "instability-slow");
    controls.automate ("instabilitytype", 1.0f);
    // Only the group's left 58-pixel column is compared, where the switch picture is drawn.
    EXPECT_GT (differingPixels (slow.getClippedImage ({ 0, 0, 58, 79 }),
                                snapshot (group, "instability-jitter").getClippedImage ({ 0, 0, 58, 79 })),
               100)
        << "the switch picture changes with the selection";

    // The two looks are locals declared after controls, so they are destroyed before the sliders
    // that use them. Clearing the sliders' look-and-feel first keeps the sliders from holding
    // pointers to looks that no longer exist.
    warble.setLookAndFeel (nullptr);
    warbleTime.setLookAndFeel (nullptr);
}
