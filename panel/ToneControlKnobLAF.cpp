#include "ToneControlKnobLAF.h"

#include "KnobArt.h"
#include "PanelArtwork.h"

#include <BinaryData.h>

namespace HushSwayMachineUI
{
    ToneControlKnobLAF::ToneControlKnobLAF (bool arcFromCentre)
        : RoundedRotaryArcLAF (makeDrawable (BinaryData::Saturate_BG_svg, BinaryData::Saturate_BG_svgSize),
                               makeDrawable (BinaryData::Saturate_Mask_svg, BinaryData::Saturate_Mask_svgSize),
                               nullptr,
                               0,
                               juce::Colour (0xff2f2f2f),
                               juce::Colour (0xff1a1a1a),
                               juce::Colour (0xff121212),
                               ! arcFromCentre,
                               arcFromCentre,
                               nullptr),
          knob (makeDrawable (BinaryData::Saturate_Knob_svg, BinaryData::Saturate_Knob_svgSize)),
          shine (makeDrawable (BinaryData::Saturate_Shine_svg, BinaryData::Saturate_Shine_svgSize))
    {
    }

    ToneControlKnobLAF::~ToneControlKnobLAF() = default;

    void ToneControlKnobLAF::drawKnobOverlay (juce::Graphics& g,
                                              juce::Slider&,
                                              bool,
                                              bool,
                                              juce::Rectangle<float> bounds,
                                              float sliderPos,
                                              float rotaryStartAngle,
                                              float rotaryEndAngle)
    {
        KnobArt::drawTurned (g, knob.get(), bounds, KnobArt::valueAngle (sliderPos, rotaryStartAngle, rotaryEndAngle));
        KnobArt::drawFixed (g, shine.get(), bounds);
    }

    bool ToneControlKnobLAF::shouldDrawThumb()
    {
        return false;
    }
} // namespace HushSwayMachineUI
