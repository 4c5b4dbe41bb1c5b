// Small helpers shared by the kernel tests: making states, signals, and running whole signals in blocks.
#pragma once

#include "GenState.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace kerneltest
{
    using Signal = std::vector<double>;

    struct Outputs
    {
        std::array<Signal, 4> ch;
        const Signal& operator[] (int i) const { return ch[std::size_t (i)]; }
    };

    // EXPECT_NE only records a failure and lets the test go on, so the caller may still get a null
    // state back.
    inline std::unique_ptr<GenState> makeState (double rate = 48000.0, int block = 512)
    {
        auto s = GenState::create (rate, block);
        EXPECT_NE (s, nullptr);
        return s;
    }

    inline Signal sine (double hz, int n, double rate = 48000.0, double amplitude = 0.5)
    {
        // Each sample i is amplitude·sin(2π·hz·i/rate); for example, 1000 Hz at 48000 Hz repeats
        // every 48 samples.
        Signal s (static_cast<std::size_t> (n));
        for (int i = 0; i < n; ++i)
            s[std::size_t (i)] = amplitude * std::sin (2.0 * M_PI * hz * double (i) / rate);
        return s;
    }

    // Deterministic wide-band test signal (independent of the kernel's own noise source), peaking above 1 so
    // that clamps are exercised.
    inline Signal hiss (int n, std::uint32_t seed, double amplitude = 1.2)
    {
        Signal s (static_cast<std::size_t> (n));
        std::uint32_t x = seed;
        for (auto& v : s)
        {
            // Linear congruential step: the same seed always gives the same signal.
            x = x * 1103515245u + 12345u;
            // Bits 8 to 23 give 0 to 65535, and dividing by 32768 and subtracting 1 maps that to
            // [-1, 1). With the default amplitude the range is [-1.2, 1.2).
            v = amplitude * (double ((x >> 8) & 0xFFFF) / 32768.0 - 1.0);
        }
        return s;
    }

    inline Signal constant (double value, int n) { return Signal (std::size_t (n), value); }

    // Runs the signals through the state in blocks of the given sizes (cycled).
    inline Outputs run (GenState& state, const Signal& a, const Signal& b, std::vector<int> blocks = { 512 })
    {
        // The outputs take their length from a, and b must be at least as long as a.
        Outputs out;
        for (auto& c : out.ch)
            c.assign (a.size(), 0.0);

        std::size_t pos = 0, which = 0;
        while (pos < a.size())
        {
            // Block sizes are taken in turn, and the last block is cut to what remains. For
            // example, with sizes {100, 300} and 500 samples, the blocks are 100, 300 and 100.
            const std::size_t n = std::min (std::size_t (blocks[which++ % blocks.size()]), a.size() - pos);
            const double* in[2] = { a.data() + pos, b.data() + pos };
            double* o[4] = { out.ch[0].data() + pos, out.ch[1].data() + pos, out.ch[2].data() + pos, out.ch[3].data() + pos };
            state.perform (in, o, int (n));
            pos += n;
        }
        return out;
    }

    inline void runSilence (GenState& state, int n)
    {
        // The output is thrown away; this only moves the state forward in time.
        const Signal z = constant (0.0, n);
        run (state, z, z);
    }

    using Settings = std::vector<std::pair<int, double>>;

    inline void apply (GenState& state, const Settings& settings)
    {
        // Settings are applied in order, so if an index appears twice, the later value wins.
        for (auto& [index, value] : settings)
            state.setParameter (index, value);
    }

    // Every stage on, as the performance goals define it.
    inline const Settings everyStageOn = {
        { GenParam::saturate, 100 }, { GenParam::noise, 50 },      { GenParam::bright, 50 },
        { GenParam::dark, 50 },      { GenParam::width, 150 },     { GenParam::instability, 100 },
        { GenParam::instabilityType, 1 }, { GenParam::warble, 100 }, { GenParam::flutter, 100 },
        { GenParam::tapeFlutterType, 3 },
    };

    inline double maxAbsDiff (const Signal& a, const Signal& b)
    {
        double m = 0.0;
        // The comparison runs over a's length only, so b must be at least as long as a.
        for (std::size_t i = 0; i < a.size(); ++i)
            m = std::max (m, std::fabs (a[i] - b[i]));
        return m;
    }
}
