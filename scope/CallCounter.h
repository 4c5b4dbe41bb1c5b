#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ZelkAudio::Oscilloscope
{
    /** Counts calls and, once more than a second has passed since its window began, works out the calls per second,
        reports them and starts a new window. The scope display counts its paints with one. */
    class CallCounter
    {
    public:
        CallCounter() = default;
        virtual ~CallCounter() = default;

        /** Counts one call at the current monotonic time. */
        void count();
        /** Counts one call at a monotonic time in milliseconds. */
        void count (double nowMs);

        /** The rate measured at the end of the last full window; 0 before the first. */
        double getCallsPerSecond() const noexcept { return callsPerSecond; }

        /** Called with every measured rate, after the hook. */
        std::function<void (double callsPerSecond)> onCallRate;

    protected:
        /** Called with every measured rate; does nothing here. */
        virtual void callRateMeasured (double) {}

    private:
        double windowStartMs = 0.0;
        int callsInWindow = 0;
        double callsPerSecond = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CallCounter)
    };
}
