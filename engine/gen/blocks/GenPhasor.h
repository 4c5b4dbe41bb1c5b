// A phase in [0, 1) moved on by a given increment.
#pragma once

#include "GenGuards.h"


struct GenPhasor
{
    double phase = 0.0;

    double advance (double increment) noexcept
    {
        phase = genWrap01 (phase + increment);
        return phase;
    }
};
