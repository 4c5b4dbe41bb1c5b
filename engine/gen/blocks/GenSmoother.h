// One-pole smoother that brings the distance to its target down to 1e-4 (-80 dB) in its time.
// The coefficient depends only on the sample rate, so it is fixed when the state is created.
#pragma once

#include <cmath>

struct GenSmoother
{
    static constexpr double lnOneTenThousandth = -9.2103403719762;

    double value = 0.0;
    double coefficient = 0.0;

    // timeInSamples = T x sampleRate, formed by the caller exactly as the kernel needs it.
    void reset (double timeInSamples) noexcept
    {
        value = 0.0;
        coefficient = std::exp (timeInSamples != 0.0 ? lnOneTenThousandth / timeInSamples : 0.0);
    }

    double step (double target) noexcept
    {
        value = (value - target) * coefficient + target;
        return value;
    }
};
