// Table oscillator with a 32-bit phase accumulator.
#pragma once

#include "GenGuards.h"

#include <cstdint>

struct GenCycle
{
    std::uint32_t phase = 0;
    std::uint32_t increment = 0;
    double factor = 0.0;   // 2^32 / sampleRate

    void reset (double sampleRate) noexcept
    {
        phase = 0;
        increment = 0;
        factor = 4294967296.0 / sampleRate;
    }

    static double read (const double* table, std::uint32_t at) noexcept
    {
        const std::uint32_t index = at >> 18;
        const double fraction = double (at & 0x3FFFFu) * 3.81471181759574e-06;
        const double a = table[index];
        const double b = table[(index + 1) & 0x3FFFu];
        return (b - a) * fraction + a;
    }

    // Low 32 bits of the truncated value; out-of-range and non-finite values give 0 rather than undefined
    // behaviour (no frequency the kernel computes comes near that range).
    static std::uint32_t low32OfTrunc (double v) noexcept
    {
        if (! (v > -9.0e18 && v < 9.0e18))
            return 0;
        return std::uint32_t (std::uint64_t (std::int64_t (v)));
    }

    // Frequency mode without the read: returns the phase to read at, then moves on.
    std::uint32_t advance (double hz) noexcept
    {
        increment = low32OfTrunc (hz * factor);
        const std::uint32_t at = phase;
        phase += increment;
        return at;
    }

    double frequency (const double* table, double hz) noexcept { return read (table, advance (hz)); }

    // Where phase mode reads for p in [0, 1]: the product fits a 64-bit integer, whose conversion truncates.
    static std::uint32_t pointOf (double p) noexcept { return std::uint32_t (std::int64_t (p * 4294967296.0)); }

    // pointOf for 0 <= p < 1 through 32-bit conversions, which every vector unit has (same results).
    static std::uint32_t pointOfUnit (double p) noexcept
    {
        const double x = p * 4294967296.0;
        const bool high = x >= 2147483648.0;
        const double low = genChoose (high, x - 2147483648.0, x);   // exact, below 2^31
        return std::uint32_t (int (low)) + (high ? 0x80000000u : 0u);
    }

    // low32OfTrunc for |v| < 2^31 through a 32-bit conversion (same results).
    static std::uint32_t low32OfTruncSmall (double v) noexcept { return std::uint32_t (int (v)); }

    // Phase mode without the read.
    std::uint32_t seek (double p) noexcept
    {
        const std::uint32_t at = pointOf (p);
        phase = at + increment;
        return at;
    }

    double atPhase (const double* table, double p) noexcept { return read (table, seek (p)); }
};
