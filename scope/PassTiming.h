#pragma once

namespace ZelkAudio::Oscilloscope
{
    /** When the previous trace-building pass ran, kept by the display for the passes it starts: each pass consumes
        as many samples as real time has passed since the one before. */
    struct PassTiming
    {
        /** Monotonic time of the previous pass in milliseconds; 0 before the first. */
        double lastMs = 0.0;
        /** Interval before the previous pass in milliseconds. */
        double deltaMs = 0.0;
    };
}
