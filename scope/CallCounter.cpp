/*
 * Counts calls over windows of just over a second, then reports the rate to the virtual hook and
 * to the callback.
 */
#include "CallCounter.h"

namespace ZelkAudio::Oscilloscope
{
    void CallCounter::count()
    {
        count (juce::Time::getMillisecondCounterHiRes());
    }

    void CallCounter::count (double nowMs)
    {
        if (callsInWindow == 0 && windowStartMs == 0.0)
            windowStartMs = nowMs;

        ++callsInWindow;

        const auto elapsed = nowMs - windowStartMs;

        if (elapsed <= 1000.0)
            return;

        // For example, 61 calls over 1016 ms give about 60.04 per second.
        callsPerSecond = callsInWindow * 1000.0 / elapsed;
        callsInWindow = 0;
        windowStartMs = nowMs;

        callRateMeasured (callsPerSecond);

        if (onCallRate)
            onCallRate (callsPerSecond);
    }
}
