#pragma once

#include "CallCounter.h"

namespace ZelkAudio::Oscilloscope
{
    /** Thins out screen refreshes to a target frame rate: it measures how often it is asked and lets through the
        matching fraction. With no target (the scope's setting) every refresh goes through and nothing is counted. */
    class FpsLimiter : public CallCounter
    {
    public:
        FpsLimiter() = default;

        /** A positive target limits the rate; 0 lets every refresh through. */
        void setTargetFps (double framesPerSecond) noexcept { targetFps = juce::jmax (0.0, framesPerSecond); }
        double getTargetFps() const noexcept { return targetFps; }

        /** True when the refresh at this monotonic time (in milliseconds) should be processed. */
        bool shouldProcess (double nowMs)
        {
            if (targetFps <= 0.0)
                return true;

            count (nowMs);
            credit += fractionToProcess;

            if (credit < 1.0)
                return false;

            credit -= 1.0;
            return true;
        }

    private:
        void callRateMeasured (double measuredRate) override
        {
            fractionToProcess = measuredRate > targetFps ? targetFps / measuredRate : 1.0;
        }

        double targetFps = 0.0;
        double fractionToProcess = 1.0;
        double credit = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FpsLimiter)
    };
}
