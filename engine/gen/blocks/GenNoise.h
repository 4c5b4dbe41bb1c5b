// The process-wide noise source. Every draw of every stage, state and plug-in instance advances the same
// 64-bit state; concurrent instances may interleave their draws, which only changes who gets which number.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

struct GenNoiseJumps
{
    std::uint64_t multiplier[31], increment[31];

    static constexpr GenNoiseJumps make() noexcept
    {
        GenNoiseJumps j {};
        std::uint64_t m = 1664525u, c = 1013904223u;
        for (int i = 0; i < 31; ++i)
        {
            j.multiplier[i] = m;
            j.increment[i] = c;
            c = c * m + c;   // the map applied twice
            m = m * m;
        }
        return j;
    }
};

inline constexpr GenNoiseJumps genNoiseJumps = GenNoiseJumps::make();

class GenNoise
{
public:
    static constexpr std::uint64_t seedAtLoad = 2;

    static double draw() noexcept
    {
        const std::uint64_t next = state.load (std::memory_order_relaxed) * 1664525u + 1013904223u;
        state.store (next, std::memory_order_relaxed);
        return valueOf (next);
    }

    // Two draws in a row, with one access to the shared state.
    static void drawPair (double& first, double& second) noexcept
    {
        const std::uint64_t a = state.load (std::memory_order_relaxed) * 1664525u + 1013904223u;
        const std::uint64_t b = a * 1664525u + 1013904223u;
        state.store (b, std::memory_order_relaxed);
        first = valueOf (a);
        second = valueOf (b);
    }

    // Takes the next 'draws' draws at once for a caller that knows in advance how many it makes: returns the
    // state they start from (draw k of them, counting from 1, is valueOf (ahead (start, k))) and moves the
    // shared state past all of them, with one access as drawPair does.
    static std::uint64_t reserve (int draws) noexcept
    {
        const std::uint64_t start = state.load (std::memory_order_relaxed);
        state.store (ahead (start, draws), std::memory_order_relaxed);
        return start;
    }

    // The state 'draws' draws after s: every step is the same affine map modulo 2^64, so steps of 2^i at a time
    // combine in any order.
    static std::uint64_t ahead (std::uint64_t s, int draws) noexcept
    {
        for (int i = 0; draws > 0 && i < 31; ++i, draws >>= 1)
            if ((draws & 1) != 0)
                s = s * genNoiseJumps.multiplier[i] + genNoiseJumps.increment[i];
        return s;
    }

    // The number a state maps to: a float in [1, 2) from the low 23 bits, then 2x - 3 in single precision.
    static double valueOf (std::uint64_t s) noexcept
    {
        const std::uint32_t bits = 0x3F800000u | std::uint32_t (s & 0x7FFFFFu);
        float f;
        std::memcpy (&f, &bits, sizeof f);
        return double (f * 2.0f - 3.0f);
    }

    static void reseedForTesting (std::uint64_t seed) noexcept { state.store (seed, std::memory_order_relaxed); }
    static std::uint64_t stateForTesting() noexcept { return state.load (std::memory_order_relaxed); }

private:
    static std::atomic<std::uint64_t> state;
};
