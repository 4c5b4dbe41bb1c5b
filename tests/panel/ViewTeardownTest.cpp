// The panel's views attach handlers to GenEditor's controls, which outlive them while an editor closes. Once a view
// is gone, driving those controls must not reach it (run under AddressSanitizer to see a stale handler).

#include "PanelTestSupport.h"

#include "panel/ComboBoxButtonList.h"
#include "panel/ComboBoxRadioGroup.h"
#include "panel/ToneControlSection.h"
#include "panel/WarbleFlutterNames.h"
#include "resources/EmbeddedArt.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace hush::test;

namespace
{
    void driveEveryControl (GenControls& controls)
    {
        for (auto* slider : controls.sliders())
        {
            hover (*slider, true);
            slider->setValue (slider->getMaximum(), juce::sendNotificationSync);
            slider->setValue (slider->getMinimum(), juce::sendNotificationSync);
            hover (*slider, false);
        }

        for (auto* label : controls.labels())
        {
            hover (*label, true);
            hover (*label, false);
        }

        for (auto* button : controls.buttons())
        {
            hover (*button, true);
            clickToggle (*button);
            clickToggle (*button);
            hover (*button, false);
        }

        for (auto* box : controls.comboBoxes())
        {
            for (int i = box->getNumItems(); --i >= 0;)
                box->setSelectedItemIndex (i, juce::sendNotificationSync);

            box->setSelectedItemIndex (1, juce::sendNotificationAsync);
        }

        // Automation of every parameter, through the attachments.
        for (auto* parameter : controls.processor.getParameters())
        {
            parameter->setValueNotifyingHost (1.0f);
            parameter->setValueNotifyingHost (0.0f);
        }

        pumpMessages (100);
    }
}

TEST (ViewTeardown, DrivingTheControlsAfterTheViewsAreGoneReachesNone)
{
    GenControls controls;
    juce::Component panel;

    {
        HushSwayMachineUI::ToneControlSection section (controls.sliders(), controls.buttons(), controls.labels());
        HushSwayMachineUI::WarbleFlutterNames warbleNames (*controls.sliders()[13], false);
        HushSwayMachineUI::WarbleFlutterNames flutterNames (*controls.sliders()[4], true);

        using EmbeddedArt::drawable;
        HushSwayMachineUI::ComboBoxButtonList flutterTypes (
            *controls.comboBoxes()[1],
            { drawable (BinaryData::Preset_Off_Normal_svg, BinaryData::Preset_Off_Normal_svgSize), nullptr, nullptr,
              drawable (BinaryData::Preset_On_Normal_svg, BinaryData::Preset_On_Normal_svgSize), nullptr, nullptr });

        juce::OwnedArray<juce::Drawable> pictures;
        pictures.add (drawable (BinaryData::Jitter_Normal_svg, BinaryData::Jitter_Normal_svgSize).release());
        pictures.add (drawable (BinaryData::Slow_Normal_svg, BinaryData::Slow_Normal_svgSize).release());
        HushSwayMachineUI::ComboBoxRadioGroup instability (*controls.comboBoxes()[0], std::move (pictures));

        panel.addAndMakeVisible (section);
        panel.addAndMakeVisible (warbleNames);
        panel.addAndMakeVisible (flutterNames);
        panel.addAndMakeVisible (flutterTypes);
        panel.addAndMakeVisible (instability);
        section.setSize (1045, 234);

        // Everything works while the views are there.
        driveEveryControl (controls);
    }

    // The switch is still GenEditor's, and its click no longer slides a cover that is gone.
    EXPECT_FALSE (controls.buttons()[1]->onClick);

    driveEveryControl (controls);

    // The section took its looks back off the controls it styled.
    EXPECT_EQ (&controls.sliders()[8]->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_EQ (&controls.buttons()[1]->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}
