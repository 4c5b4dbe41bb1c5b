#include "ToneControlKnobLAF.h"

#include "PanelArtwork.h"

#include <BinaryData.h>

namespace HushSwayMachineUI
{
    ToneControlKnobLAF::ToneControlKnobLAF (bool arcFromCentre)
        : ProductKnobLAF (makeDrawable (BinaryData::Saturate_BG_svg, BinaryData::Saturate_BG_svgSize),
                          makeDrawable (BinaryData::Saturate_Mask_svg, BinaryData::Saturate_Mask_svgSize),
                          ! arcFromCentre,
                          arcFromCentre,
                          makeDrawable (BinaryData::Saturate_Knob_svg, BinaryData::Saturate_Knob_svgSize),
                          makeDrawable (BinaryData::Saturate_Shine_svg, BinaryData::Saturate_Shine_svgSize))
    {
    }

    ToneControlKnobLAF::~ToneControlKnobLAF() = default;
} // namespace HushSwayMachineUI
