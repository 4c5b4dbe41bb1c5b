// The direction of the last change of a value: 1 up, -1 down, 0 unchanged.
#pragma once

struct GenChange
{
    double previous = 0.0;

    int step (double x) noexcept
    {
        const int out = x > previous ? 1 : (x < previous ? -1 : 0);
        previous = x;
        return out;
    }
};
