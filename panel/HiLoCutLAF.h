#pragma once

#include "controls/HorizontalSliderLAF.h"

namespace HushSwayMachineUI
{
    /** Look of the tone section's Dark and Bright bars: the maker's horizontal bar with the low-cut art, its
        background centred in the slider, filled from the left unless built to fill from the right. */
    class HiLoCutLAF : public HorizontalSliderLAF
    {
    public:
        explicit HiLoCutLAF (bool filledFromRight = false);
        ~HiLoCutLAF() override;

        bool isFilledFromRight() override;

        /** Fill from the thumb to the right end instead of from the left end to the thumb. */
        bool filledFromRight = false;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HiLoCutLAF)
    };
} // namespace HushSwayMachineUI
