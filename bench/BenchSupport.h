#pragma once

// What the benchmarks share: the input signal, denormal flushing as processBlock has it, and the floor every cost
// is compared with (a bare stereo delay line read at a cosine-modulated delay with linear interpolation, built from
// the kernel's own runtime blocks).

#include "GenRuntime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

namespace hush::bench
{
    constexpr double sampleRate = 48000.0;
    constexpr int inputBlock = 512;
    constexpr int inputBlocks = 64;   // the input cycles through this many distinct blocks of inputBlock frames

    // processBlock runs with denormals flushed; measure under the same conditions.
    struct FlushDenormals
    {
#if defined(__SSE__)
        FlushDenormals() : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040); }
        ~FlushDenormals() { _mm_setcsr (saved); }
        unsigned saved;
#endif
    };

    /** Two tones with a little hiss, 0.68 s long. */
    struct Input
    {
        std::vector<double> left, right;

        Input() : left (std::size_t (inputBlock * inputBlocks)), right (left.size())
        {
            std::uint32_t x = 1;
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                x = x * 1103515245u + 12345u;
                const double hiss = 0.1 * (double ((x >> 8) & 0xFFFF) / 32768.0 - 1.0);
                left[i] = 0.5 * std::sin (2.0 * M_PI * 220.0 * double (i) / sampleRate) + hiss;
                right[i] = 0.5 * std::sin (2.0 * M_PI * 331.0 * double (i) / sampleRate) - hiss;
            }
        }

        std::size_t size() const noexcept { return left.size(); }
    };

    inline const Input& input()
    {
        static const Input in;
        return in;
    }

    /** The floor: one delay line per channel, read at a cosine-modulated delay. */
    class Floor
    {
    public:
        Floor()
        {
            table.build();
            for (auto& line : lines)
                line.reset();
            lfo.reset (sampleRate);
        }

        /** Runs n frames of the two inputs into the two outputs. */
        void run (const double* left, const double* right, double* outLeft, double* outRight, int n) noexcept
        {
            for (int i = 0; i < n; ++i)
            {
                const double d = (lfo.frequency (table.data.get(), 1.0) + 1.0) * 600.0;
                outLeft[i] = lines[0].read (d);
                outRight[i] = lines[1].read (d);
                lines[0].write (left[i]);
                lines[1].write (right[i]);
                lines[0].advance();
                lines[1].advance();
            }
        }

    private:
        GenCosineTable table;
        GenDelay lines[2];
        GenCycle lfo;
    };

    /** Sets the "ns/frame" counter from the iterations and the frames each of them ran. */
    inline void reportFrames (benchmark::State& st, int framesPerIteration)
    {
        const double frames = double (st.iterations()) * framesPerIteration;
        st.counters["ns/frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        st.SetItemsProcessed (std::int64_t (frames));
    }

    // Repeated, with the minimum reported next to the mean: on a shared machine the least disturbed run is the
    // closest to what the code costs.
    inline double smallest (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); }
}
