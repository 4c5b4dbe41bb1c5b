#pragma once

#include "panel/PanelControls.h"
#include "panel/PanelLayout.h"

namespace HushSwayMachineUI
{
    /** One of the nine knobs and bars the main panel places itself (the tone section places the other six): its
        look, the picture behind its value read-out, and where both sit in the panel's layout table. */
    struct PanelSlider
    {
        enum class Look
        {
            flutterKnob,
            timeKnob,
            instabilityBar,
            intensityBar
        };

        enum class NumberBox
        {
            small,
            timeSync
        };

        PanelControls::SliderIndex index;
        Look look;
        NumberBox numberBox;
        PanelLayout::DesignRect slider;
        PanelLayout::DesignRect label;
    };

    // In the order the panel adds them, which is their order front to back among themselves. A time knob and
    // its sync twin share a place: the time-mode toggle shows one of them.
    inline constexpr PanelSlider panelSliders[] = {
        { PanelControls::warbleSlider, PanelSlider::Look::flutterKnob, PanelSlider::NumberBox::small,
          PanelLayout::warbleKnob, PanelLayout::warbleBox },
        { PanelControls::flutterSlider, PanelSlider::Look::flutterKnob, PanelSlider::NumberBox::small,
          PanelLayout::flutterKnob, PanelLayout::flutterBox },
        { PanelControls::warbleSpeedTimeSlider, PanelSlider::Look::timeKnob, PanelSlider::NumberBox::timeSync,
          PanelLayout::warbleSpeedKnob, PanelLayout::warbleSpeedBox },
        { PanelControls::warbleSpeedSyncSlider, PanelSlider::Look::timeKnob, PanelSlider::NumberBox::timeSync,
          PanelLayout::warbleSpeedKnob, PanelLayout::warbleSpeedBox },
        { PanelControls::flutterSpeedTimeSlider, PanelSlider::Look::timeKnob, PanelSlider::NumberBox::timeSync,
          PanelLayout::flutterSpeedKnob, PanelLayout::flutterSpeedBox },
        { PanelControls::flutterSpeedSyncSlider, PanelSlider::Look::timeKnob, PanelSlider::NumberBox::timeSync,
          PanelLayout::flutterSpeedKnob, PanelLayout::flutterSpeedBox },
        { PanelControls::instabilitySlider, PanelSlider::Look::instabilityBar, PanelSlider::NumberBox::small,
          PanelLayout::instabilityBar, PanelLayout::instabilityBox },
        { PanelControls::warbleWidthSlider, PanelSlider::Look::instabilityBar, PanelSlider::NumberBox::small,
          PanelLayout::warbleWidthBar, PanelLayout::warbleWidthBox },
        { PanelControls::intensitySlider, PanelSlider::Look::intensityBar, PanelSlider::NumberBox::small,
          PanelLayout::intensityBar, PanelLayout::intensityBox },
    };

    /** A time-mode toggle and the two speed knobs it switches between: the time knob shows while it is off, the
        sync knob while it is on, each with its value read-out. */
    struct TimeModeToggle
    {
        PanelControls::ButtonIndex toggle;
        PanelControls::SliderIndex timeKnob;
        PanelControls::SliderIndex syncKnob;
    };

    inline constexpr TimeModeToggle timeModeToggles[] = {
        { PanelControls::warbleTimeModeButton, PanelControls::warbleSpeedTimeSlider, PanelControls::warbleSpeedSyncSlider },
        { PanelControls::flutterTimeModeButton, PanelControls::flutterSpeedTimeSlider, PanelControls::flutterSpeedSyncSlider },
    };
}
