#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace ZelkAudio::Oscilloscope
{
    /** A note value that one sweep of the scope lasts, such as 1/2 note (two beats). */
    struct TimeWindow
    {
        int numerator = 4;
        int denominator = 4;

        /** The beats one sweep lasts. */
        float beatsPerSweep() const noexcept { return (float) numerator * 4.0f / (float) denominator; }

        /** The windows the scope offers, index 0 first. */
        static constexpr std::array<std::pair<int, int>, 7> table { { { 1, 1 }, { 1, 2 }, { 1, 4 }, { 1, 8 },
                                                                       { 1, 16 }, { 1, 32 }, { 1, 64 } } };

        /** The window at a table index; an index outside the table gives a whole bar of 4/4. */
        static TimeWindow atIndex (int index) noexcept
        {
            if (! juce::isPositiveAndBelow (index, (int) table.size()))
                return {};

            return { table[(size_t) index].first, table[(size_t) index].second };
        }

        /** "1/2 note" and so on. */
        juce::String getName() const { return juce::String (numerator) + "/" + juce::String (denominator) + " note"; }
    };
}
