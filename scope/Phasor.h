#pragma once

#include <cmath>

namespace ZelkAudio::Oscilloscope
{
    /** A phase in [0, 1) that advances by a fixed increment and wraps: the arithmetic of the scope's sweep.
        Used by the trace building for the cursor and for each channel's column position. */
    template <typename FloatType>
    class Phasor
    {
    public:
        Phasor() = default;
        Phasor (FloatType startPhase, FloatType phaseIncrement) noexcept : phase (startPhase), increment (phaseIncrement) {}

        void setPhase (FloatType newPhase) noexcept            { phase = newPhase; }
        void setIncrement (FloatType newIncrement) noexcept    { increment = newIncrement; }
        FloatType getPhase() const noexcept                    { return phase; }

        /** Advances by the increment and returns the new phase, wrapped below 1. */
        FloatType next() noexcept
        {
            phase = wrap (phase + increment);
            return phase;
        }

        /** Takes a value at or above 1 back below 1 by whole turns; anything below 1 stays as it is.
            The same as subtracting 1 as often as needed, but it cannot spin on values too large for a step of 1
            to change them. */
        static FloatType wrap (FloatType value) noexcept
        {
            if (value >= FloatType (1))
                value -= std::floor (value);

            return value;
        }

        /** Like wrap, but a sweep that holds at its end stays at 1 instead of starting a new turn. */
        static FloatType wrapOrHold (FloatType value, bool holdAtEnd) noexcept
        {
            if (value >= FloatType (1))
                return holdAtEnd ? FloatType (1) : wrap (value);

            return value;
        }

        /** A phase advanced by one of numSteps equal steps of a turn, wrapped below 1. */
        static FloatType incValue (FloatType value, FloatType numSteps) noexcept
        {
            return wrap (value + FloatType (1) / numSteps);
        }

        /** A value of the range [min, max) advanced by one of numSteps equal steps of that range, wrapping
            back to min at max. An empty or reversed range leaves the value as it is. */
        static FloatType incValue (FloatType value, FloatType min, FloatType max, int numSteps) noexcept
        {
            if (! (min < max))
                return value;

            const auto range = max - min;
            const auto p = wrap ((value - min) / range + FloatType (1) / FloatType (numSteps));
            return min + p * range;
        }

    private:
        FloatType phase {};
        FloatType increment {};
    };
}
