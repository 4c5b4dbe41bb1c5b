// Double vectors (GCC/Clang vector extensions) for the saturation's soft clipper: two lanes fit one SSE2 or
// NEON register; four lanes one AVX register and eight one AVX-512 register (those used only inside functions
// compiled for them).
#pragma once

#include "GenGuards.h"

#include <cstdint>
#include <cstring>

using GenVec2 = double __attribute__ ((vector_size (16)));
using GenMask2 = std::int64_t __attribute__ ((vector_size (16)));
using GenVec4 = double __attribute__ ((vector_size (32)));
using GenMask4 = std::int64_t __attribute__ ((vector_size (32)));
using GenVec8 = double __attribute__ ((vector_size (64)));
using GenMask8 = std::int64_t __attribute__ ((vector_size (64)));

template <typename V> struct GenMaskOf;
template <> struct GenMaskOf<GenVec2> { using type = GenMask2; };
template <> struct GenMaskOf<GenVec4> { using type = GenMask4; };
template <> struct GenMaskOf<GenVec8> { using type = GenMask8; };

template <typename V> using GenMask = typename GenMaskOf<V>::type;

template <typename V> constexpr int genLanes = int (sizeof (V) / sizeof (double));

template <typename V> GEN_INLINE V genSplat (double x) noexcept
{
    V v;
    for (int i = 0; i < genLanes<V>; ++i)
        v[i] = x;
    return v;
}

template <typename V> GEN_INLINE V genLoad (const double* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename V> GEN_INLINE void genStore (double* p, V v) noexcept { std::memcpy (p, &v, sizeof v); }

// a where the mask is set, b elsewhere (masks come from vector comparisons: all ones or all zeros per lane).
template <typename V> GEN_INLINE V genSelect (GenMask<V> mask, V a, V b) noexcept
{
    return mask ? a : b;   // one blend per lane where the vector unit has it
}

template <typename V> GEN_INLINE V genAbs (V x) noexcept
{
    GenMask<V> noSign;
    for (int i = 0; i < genLanes<V>; ++i)
        noSign[i] = 0x7FFFFFFFFFFFFFFF;
    return (V) ((GenMask<V>) x & noSign);
}

template <typename V> GEN_INLINE bool genAnyLane (GenMask<V> mask) noexcept
{
    std::int64_t any = 0;
    for (int i = 0; i < genLanes<V>; ++i)
        any |= mask[i];
    return any != 0;
}

// sin for the soft clipper. The argument is reduced by the nearest multiple of pi, split in three parts so
// that the reduction is exact to well below 1e-20, and the remainder r in [-pi/2, pi/2] goes through
// r + r^3 P(r^2), P of degree 6 fitted for the smallest largest error on that interval (about 1.1e-16). The
// result agrees with libm's sin to a few units in the last place for |x| < 2^20; the clipper only asks for
// |x| < 10.
template <typename V> GEN_INLINE V genFastSin (V x) noexcept
{
    const V magic = genSplat<V> (6755399441055744.0);   // 1.5 x 2^52: adding it rounds to an integer
    const V rounded = x * genSplat<V> (0.3183098861837907) + magic;
    const V j = rounded - magic;

    const V r = ((x - j * genSplat<V> (3.1415927410125732)) - j * genSplat<V> (-8.742278012618954e-08))
                - j * genSplat<V> (1.2246467991473532e-16);
    const V z = r * r;

    // Estrin's scheme: a shallow dependency chain, since the clipper's passes are latency-bound.
    const V z2 = z * z, z4 = z2 * z2;
    const V c01 = genSplat<V> (-0.16666666666665814) + genSplat<V> (0.008333333333262893) * z;
    const V c23 = genSplat<V> (-0.00019841269820097511) + genSplat<V> (2.755731607736407e-06) * z;
    const V c45 = genSplat<V> (-2.5051851516928035e-08) + genSplat<V> (1.604730175346246e-10) * z;
    const V c456 = c45 + genSplat<V> (-7.364652611639946e-13) * z2;
    const V p = (c01 + c23 * z2) + c456 * z4;
    const V s = r + (r * z) * p;

    // sin(x) = (-1)^j sin(r); the parity of j is the lowest mantissa bit of 'rounded'.
    return (V) ((GenMask<V>) s ^ ((GenMask<V>) rounded << 63));
}
