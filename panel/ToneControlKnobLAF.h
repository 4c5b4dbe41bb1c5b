#pragma once

#include "ProductKnobLAF.h"

namespace HushSwayMachineUI
{
    /** Look of the tone section's four small knobs: the product knob with its shine and no ticks. Saturate, Noise
        and Width fill their arc from the start of the range; Volume fills it from the middle (0 dB) towards the
        value. */
    class ToneControlKnobLAF : public ProductKnobLAF
    {
    public:
        explicit ToneControlKnobLAF (bool arcFromCentre);
        ~ToneControlKnobLAF() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneControlKnobLAF)
    };
} // namespace HushSwayMachineUI
