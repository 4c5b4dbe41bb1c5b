// Counts samples and reports when a period completes.
#pragma once

#include "GenGuards.h"

#include <cmath>

struct GenCounter
{
    double count = 0.0;

    // True on the samples where the counter completes a period.
    bool step (double period) noexcept
    {
        count = genSubnormalGuard (count + 1.0);
        if (period > 0.0 && count >= period)
        {
            count = count - std::trunc (count / period) * period;
            return true;
        }
        return false;
    }
};
