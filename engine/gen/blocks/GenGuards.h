// Guards and branch-free helpers every kernel stage uses on its values.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#define GEN_INLINE inline __attribute__ ((always_inline))

inline std::uint64_t genBitsOf (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Zero, subnormals and magnitudes below 2^-1021 (exponent field 0 or 1) become 0, so that decaying feedback
// never lingers in the slow subnormal range even when the host has not switched on flush-to-zero.
inline double genSubnormalGuard (double x) noexcept { return std::fabs (x) < 0x1p-1021 ? 0.0 : x; }

// NaN, infinities and magnitudes of at least 2^1023 (exponent field 0x7FE or 0x7FF) become 0: a runaway value
// must not poison the state.
inline double genOverflowGuard (double x) noexcept { return std::fabs (x) < 0x1p1023 ? x : 0.0; }

// Wraps a phase into [0, 1). Note -1 gives 1 (the negative branch adds 1 after removing the integer part);
// the kernel never produces negative phases.
inline double genWrap01 (double x) noexcept
{
    if (x < 0.0 || x >= 1.0)
    {
        const double r = x - std::trunc (x);
        return x < 0.0 ? r + 1.0 : r;
    }
    return x;
}

// c ? a : b, chosen by bit masks: loops the compiler runs several frames wide keep no branch for it (GCC turns
// some selects, such as those on a condition fixed for the whole loop, back into branches).
inline double genChoose (bool c, double a, double b) noexcept
{
    const std::uint64_t mask = std::uint64_t (0) - std::uint64_t (c);
    const std::uint64_t bits = (genBitsOf (a) & mask) | (genBitsOf (b) & ~mask);
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// genWrap01 for 0 <= x < 2^31 (same results there), without a branch or a library call.
inline double genWrap01Small (double x) noexcept
{
    const double r = x - double (int (x));
    return genChoose (x >= 1.0, r, x);
}
