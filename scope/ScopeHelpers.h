#pragma once

namespace ZelkAudio::Oscilloscope::Helpers
{
    /** The height at which a sample value sits in a rectangle of the given top and height: +1 on the top edge,
        -1 on the bottom edge, 0 in the middle. Values beyond +-1 land outside the rectangle. */
    inline float sampleToY (float value, float top, float height) noexcept
    {
        return top + height * (0.5f - 0.5f * value);
    }
}
