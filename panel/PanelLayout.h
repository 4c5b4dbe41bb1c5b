#pragma once

#include "panel/DesignCanvas.h"

/** Where the main panel's controls sit on the design canvas, in design pixels: x, y, width, height. The editor
    lays itself out from this table, and the artwork scripts read it (resources/art/panel_layout.py) to draw the
    background and the bitmaps around the controls. Keep each entry on one line in the form below: the scripts
    refuse any entry they cannot read. */
namespace HushSwayMachineUI::PanelLayout
{
    struct DesignRect
    {
        int x, y, w, h;
    };

    // The tone section keeps to the panel's bottom edge at every size; its y only says where that is at design size.
    inline constexpr DesignRect toneSection { 291, 427, 1045, 235 };
    inline constexpr DesignRect scopeDisplay { 586, 148, 456, 272 };

    inline constexpr DesignRect warbleKnob { 345, 195, 228, 228 };
    inline constexpr DesignRect flutterKnob { 1056, 195, 228, 228 };
    inline constexpr DesignRect warblePlate { 253, 405, 136, 44 };
    inline constexpr DesignRect flutterPlate { 1160, 129, 138, 42 };
    inline constexpr DesignRect flutterTypes { 1318, 90, 285, 235 };
    inline constexpr DesignRect instabilityTypes { 337, 103, 180, 79 };

    // The time knob and the sync knob of a speed share one place; the mode button shows one of them.
    inline constexpr DesignRect warbleSpeedKnob { 80, 353, 134, 134 };
    inline constexpr DesignRect flutterSpeedKnob { 1413, 353, 134, 134 };
    inline constexpr DesignRect warbleModeButton { 66, 541, 155, 37 };
    inline constexpr DesignRect flutterModeButton { 1398, 541, 155, 37 };

    inline constexpr DesignRect instabilityBar { 43, 131, 280, 20 };
    inline constexpr DesignRect warbleWidthBar { 43, 266, 280, 20 };
    inline constexpr DesignRect intensityBar { 585, 108, 391, 21 };

    // Controls of the tone section, in panel coordinates like the rest.
    inline constexpr DesignRect darkBar { 583, 512, 360, 46 };
    inline constexpr DesignRect brightBar { 583, 595, 360, 46 };
    inline constexpr DesignRect saturateKnob { 338, 502, 82, 82 };
    inline constexpr DesignRect noiseKnob { 456, 502, 82, 82 };
    inline constexpr DesignRect widthKnob { 1091, 502, 82, 82 };
    inline constexpr DesignRect volumeKnob { 1209, 502, 82, 82 };
    inline constexpr DesignRect saturateIcon { 408, 563, 20, 30 };
    inline constexpr DesignRect noiseIcon { 525, 569, 24, 23 };

    // Value boxes.
    inline constexpr DesignRect warbleBox { 428, 377, 58, 34 };
    inline constexpr DesignRect flutterBox { 1139, 377, 58, 34 };
    inline constexpr DesignRect warbleSpeedBox { 99, 501, 95, 35 };
    inline constexpr DesignRect flutterSpeedBox { 1432, 501, 95, 35 };
    inline constexpr DesignRect instabilityBox { 58, 155, 58, 34 };
    inline constexpr DesignRect warbleWidthBox { 58, 289, 58, 34 };
    inline constexpr DesignRect intensityBox { 984, 99, 58, 34 };
    inline constexpr DesignRect darkBox { 953, 518, 89, 35 };
    inline constexpr DesignRect brightBox { 953, 598, 89, 35 };
    inline constexpr DesignRect saturateBox { 350, 597, 58, 34 };
    inline constexpr DesignRect noiseBox { 468, 597, 58, 34 };
    inline constexpr DesignRect widthBox { 1103, 597, 58, 34 };
    inline constexpr DesignRect volumeBox { 1201, 597, 98, 34 };

    static_assert (toneSection.y + toneSection.h == DesignCanvas::height);
}
