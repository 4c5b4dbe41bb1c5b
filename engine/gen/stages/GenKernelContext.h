// What every stage of the kernel reads besides its own state: the parameters as the kernel sees them, the
// sample rate and the lengths made of it, and the cosine table; and the small pieces several stages share.
// Included only by the kernel's own translation unit, which compiles every stage for each instruction set.
#pragma once

#include "GenParameters.h"
#include "GenRuntime.h"

#include <cstdint>

namespace genkernel
{
    constexpr int chunk = 64;   // frames per pass of the batched runner

    // Choice parameters are continuous doubles in the store; a fractional value selects the entry below it.
    inline int choiceOf (double value, int lastEntry) noexcept
    {
        const int i = int (value);
        return i < 0 ? 0 : (i > lastEntry ? lastEntry : i);
    }

    inline double limit (double x, double lo, double hi) noexcept { return x <= lo ? lo : (x > hi ? hi : x); }

    // pow and friends of a parameter are pure functions of it: recompute only when the input changes.
    struct Memo
    {
        std::uint64_t key = ~std::uint64_t (0);   // a NaN pattern no input ever has
        double value = 0.0;

        template <typename Fn>
        double get (double input, Fn&& fn) noexcept
        {
            const std::uint64_t k = genBitsOf (input);
            if (k != key)
            {
                key = k;
                value = fn (input);
            }
            return value;
        }
    };

    // 100 ms fade of a stage, restarted when the stage is switched on or off.
    struct OnOffRamp
    {
        GenChange change;
        double length = 0.0;
        GenRamp ramp;

        double step (double on, double hundredMs) noexcept
        {
            if (change.step (on) != 0)
                length = hundredMs;
            return ramp.step (on, length);
        }

        // True when stepping toward 'on' would change nothing: the ramp has arrived and the switch is unchanged.
        bool settledAt (double on) const noexcept { return change.previous == on && ramp.value == on; }
    };

    struct Context
    {
        // Parameters as the kernel sees them: the literal runner takes a fresh copy for every sample, the
        // batched one one per chunk of at most 64 frames (a write from another thread is then seen up to
        // 1.3 ms later at 48 kHz, as if it had arrived that much later; writes made between blocks are seen
        // from the next sample either way).
        double paramView[GenParam::count] = {};

        double sampleRate = 0.0, invSampleRate = 0.0, samplesPerMs = 0.0, hundredMs = 0.0, halfSampleRate = 0.0,
               swayIncrement = 0.0;
        const double* table = nullptr;

        double p (int index) const noexcept { return paramView[index]; }

        void takeParameters (const GenParameterStore& store) noexcept
        {
            for (int i = 0; i < GenParam::count; ++i)
                paramView[i] = store.value (i);
        }

        void reset (double rate) noexcept
        {
            sampleRate = rate;
            invSampleRate = 1.0 / rate;
            samplesPerMs = rate * 0.001;
            hundredMs = rate * 0.001 * 100.0;
            halfSampleRate = rate * 0.5;
            swayIncrement = 10.0 / rate;
        }
    };
}
