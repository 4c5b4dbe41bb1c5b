/*
 * Builds the tone knobs' look from the four embedded Saturate pictures and leaves all drawing to
 * ProductKnobLAF.
 */
#include "ToneControlKnobLAF.h"

#include "resources/EmbeddedArt.h"

#include <BinaryData.h>

namespace HushSwayMachineUI
{
    // The two flags are always opposite. A plain knob passes true then false, as TimeKnobLAF does,
    // and the Volume knob passes them the other way round.
    ToneControlKnobLAF::ToneControlKnobLAF (bool arcFromCentre)
        : ProductKnobLAF (EmbeddedArt::drawable (BinaryData::Saturate_BG_svg, BinaryData::Saturate_BG_svgSize),
                          EmbeddedArt::drawable (BinaryData::Saturate_Mask_svg, BinaryData::Saturate_Mask_svgSize),
                          ! arcFromCentre,
                          arcFromCentre,
                          EmbeddedArt::drawable (BinaryData::Saturate_Knob_svg, BinaryData::Saturate_Knob_svgSize),
                          EmbeddedArt::drawable (BinaryData::Saturate_Shine_svg, BinaryData::Saturate_Shine_svgSize))
    {
    }

    ToneControlKnobLAF::~ToneControlKnobLAF() = default;
} // namespace HushSwayMachineUI
