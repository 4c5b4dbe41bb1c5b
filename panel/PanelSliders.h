#pragma once

#include "panel/PanelControls.h"

namespace HushSwayMachineUI
{
    /** A rectangle on the design canvas, in design pixels. */
    struct DesignRect
    {
        int x, y, w, h;
    };

    /** One of the nine knobs and bars the main panel places itself (the tone section places the other six): its
        look, the picture behind its value read-out, and where both sit on the design canvas. */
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
        DesignRect slider;
        DesignRect label;
    };

    // In the order the panel adds them, which is their order front to back among themselves. A time knob and
    // its sync twin share a place: the time-mode toggle shows one of them.
    inline constexpr PanelSlider panelSliders[] = {
        { PanelControls::warbleSlider, PanelSlider::Look::flutterKnob, PanelSlider::NumberBox::small,
          { 345, 195, 228, 228 }, { 428, 377, 58, 34 } },
        { PanelControls::flutterSlider, PanelSlider::Look::flutterKnob, PanelSlider::NumberBox::small,
          { 1056, 195, 228, 228 }, { 1139, 377, 58, 34 } },
        { PanelControls::warbleSpeedTimeSlider, PanelSlider::Look::timeKnob, PanelSlider::NumberBox::timeSync,
          { 80, 353, 134, 134 }, { 99, 501, 95, 35 } },
        { PanelControls::warbleSpeedSyncSlider, PanelSlider::Look::timeKnob, PanelSlider::NumberBox::timeSync,
          { 80, 353, 134, 134 }, { 99, 501, 95, 35 } },
        { PanelControls::flutterSpeedTimeSlider, PanelSlider::Look::timeKnob, PanelSlider::NumberBox::timeSync,
          { 1413, 353, 134, 134 }, { 1432, 501, 95, 35 } },
        { PanelControls::flutterSpeedSyncSlider, PanelSlider::Look::timeKnob, PanelSlider::NumberBox::timeSync,
          { 1413, 353, 134, 134 }, { 1432, 501, 95, 35 } },
        { PanelControls::instabilitySlider, PanelSlider::Look::instabilityBar, PanelSlider::NumberBox::small,
          { 43, 131, 280, 20 }, { 58, 155, 58, 34 } },
        { PanelControls::warbleWidthSlider, PanelSlider::Look::instabilityBar, PanelSlider::NumberBox::small,
          { 43, 266, 280, 20 }, { 58, 289, 58, 34 } },
        { PanelControls::intensitySlider, PanelSlider::Look::intensityBar, PanelSlider::NumberBox::small,
          { 585, 108, 391, 21 }, { 984, 99, 58, 34 } },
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
