/*
 * Sets up a horizontal bar style from the low-cut drawings and a fixed fill colour. It tells the
 * base which end the fill grows from, as chosen when the look was built.
 */
#include "HiLoCutLAF.h"

#include "resources/EmbeddedArt.h"

#include <BinaryData.h>

namespace HushSwayMachineUI
{
    HiLoCutLAF::HiLoCutLAF (bool fillFromRight)
        : HorizontalSliderLAF (EmbeddedArt::drawable (BinaryData::LowCut_BG_svg, BinaryData::LowCut_BG_svgSize),
                               EmbeddedArt::drawable (BinaryData::LowCut_Mask_svg, BinaryData::LowCut_Mask_svgSize),
                               juce::Colour (0xff242c37),
                               EmbeddedArt::drawable (BinaryData::LowCut_Knob_svg, BinaryData::LowCut_Knob_svgSize)),
          filledFromRight (fillFromRight)
    {
        // Centred placement keeps the background art's proportions inside whatever bounds the
        // slider gets.
        backgroundPlacement = juce::RectanglePlacement::centred;
    }

    HiLoCutLAF::~HiLoCutLAF() = default;

    bool HiLoCutLAF::isFilledFromRight()
    {
        // The base asks this override which end to fill from.
        return filledFromRight;
    }
} // namespace HushSwayMachineUI
