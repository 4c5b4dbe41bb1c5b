// Cost of the tape kernel in ns per stereo frame at 48 kHz, block 512, next to a floor: a bare stereo delay
// line read at a cosine-modulated delay with linear interpolation, built from the same runtime blocks.
//
// Run: kernel_bench --benchmark_counters_tabular=true --benchmark_enable_random_interleaving=true
// The "ns/frame" counter is the figure to compare; the goals are relative to BM_Floor of the same run. On a
// shared or virtual machine the speed drifts between runs: interleaving the repetitions lets the floor and the
// kernel see the same conditions. A "/N" after a name runs the kernel's frame loops N lanes wide (8: AVX-512,
// 4: AVX2, 2: SSE2), as far as this CPU has them.
#include "GenRuntime.h"
#include "GenState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int cycleBlocks = 64;   // input cycles through this many distinct blocks

    // processBlock runs with denormals flushed; measure under the same conditions.
    struct FlushDenormals
    {
#if defined(__SSE__)
        FlushDenormals() : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040); }
        ~FlushDenormals() { _mm_setcsr (saved); }
        unsigned saved;
#endif
    };

    struct Input
    {
        std::vector<double> left, right;

        Input() : left (std::size_t (block * cycleBlocks)), right (left.size())
        {
            std::uint32_t x = 1;
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                x = x * 1103515245u + 12345u;
                const double hiss = 0.1 * (double ((x >> 8) & 0xFFFF) / 32768.0 - 1.0);
                left[i] = 0.5 * std::sin (2.0 * M_PI * 220.0 * double (i) / rate) + hiss;
                right[i] = 0.5 * std::sin (2.0 * M_PI * 331.0 * double (i) / rate) - hiss;
            }
        }
    };

    const Input& input()
    {
        static const Input in;
        return in;
    }

    void report (benchmark::State& st)
    {
        const double frames = double (st.iterations()) * block;
        st.counters["ns/frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        st.SetItemsProcessed (std::int64_t (frames));
    }

    // The kernel's frame loops run 8 lanes wide with AVX-512, 4 with AVX2, 2 otherwise; lanes limits them, so
    // that one machine can show what the others get.
    // With a move, that parameter flips between two values every cycle of the input (0.68 s), so that what
    // follows it keeps gliding.
    struct Move
    {
        int parameter = -1;
        double a = 0.0, b = 0.0;
    };

    void runKernel (benchmark::State& st, const std::vector<std::pair<int, double>>& settings, double warmUpSeconds,
                    int lanes = 8, Move move = {})
    {
        FlushDenormals ftz;
        GenState::limitVectorWidthForTesting (lanes);
        auto kernel = GenState::create (rate, block);
        for (auto& [i, v] : settings)
            kernel->setParameter (i, v);

        std::vector<double> out[4];
        for (auto& o : out)
            o.assign (block, 0.0);
        double* outs[4] = { out[0].data(), out[1].data(), out[2].data(), out[3].data() };
        const auto& in = input();

        int b = 0;
        bool flip = false;
        const auto next = [&] {
            if (b == 0 && move.parameter >= 0)
            {
                kernel->setParameter (move.parameter, flip ? move.b : move.a);
                flip = ! flip;
            }
            const double* ins[2] = { in.left.data() + b * block, in.right.data() + b * block };
            kernel->perform (ins, outs, block);
            b = (b + 1) % cycleBlocks;
        };

        // Past the fade-in and the parameter glides: the steady state a running session is in.
        for (int i = 0; i < int (warmUpSeconds * rate / block); ++i)
            next();

        for (auto _ : st)
        {
            next();
            benchmark::DoNotOptimize (out[0].data());
            benchmark::ClobberMemory();
        }
        report (st);
        GenState::limitVectorWidthForTesting (8);
    }

    void BM_Floor (benchmark::State& st)
    {
        FlushDenormals ftz;
        GenCosineTable table;
        table.build();
        GenDelay lines[2];
        lines[0].reset();
        lines[1].reset();
        GenCycle lfo;
        lfo.reset (rate);
        std::vector<double> out[2];
        for (auto& o : out)
            o.assign (block, 0.0);
        const auto& in = input();

        int b = 0;
        for (auto _ : st)
        {
            const double* l = in.left.data() + b * block;
            const double* r = in.right.data() + b * block;
            for (int i = 0; i < block; ++i)
            {
                const double d = (lfo.frequency (table.data.get(), 1.0) + 1.0) * 600.0;
                out[0][std::size_t (i)] = lines[0].read (d);
                out[1][std::size_t (i)] = lines[1].read (d);
                lines[0].write (l[i]);
                lines[1].write (r[i]);
                lines[0].advance();
                lines[1].advance();
            }
            b = (b + 1) % cycleBlocks;
            benchmark::DoNotOptimize (out[0].data());
            benchmark::ClobberMemory();
        }
        report (st);
    }

    using namespace GenParam;

    void BM_KernelDefaults (benchmark::State& st) { runKernel (st, {}, 20.0, int (st.range (0))); }

    // The defaults while Warble keeps moving between 25 and 60, so that its depth is always gliding.
    void BM_KernelDefaultsWarbleMoving (benchmark::State& st) { runKernel (st, {}, 20.0, 8, { warble, 25.0, 60.0 }); }

    void BM_KernelEveryStageOn (benchmark::State& st)
    {
        runKernel (st,
                   { { saturate, 100 }, { noise, 50 }, { bright, 50 }, { dark, 50 }, { width, 150 },
                     { instability, 100 }, { instabilityType, 1 }, { warble, 100 }, { flutter, 100 },
                     { tapeFlutterType, 3 } },
                   20.0, int (st.range (0)));
    }

    // The same while the saturation amount and the filter cutoffs still glide (pow and sin on every sample).
    void BM_KernelEveryStageOnGliding (benchmark::State& st)
    {
        FlushDenormals ftz;
        const auto& in = input();
        std::vector<double> out[4];
        for (auto& o : out)
            o.assign (block, 0.0);
        double* outs[4] = { out[0].data(), out[1].data(), out[2].data(), out[3].data() };

        std::unique_ptr<GenState> kernel;
        int b = 0;
        for (auto _ : st)
        {
            if (b == 0)
            {
                st.PauseTiming();
                kernel = GenState::create (rate, block);
                for (auto [i, v] : std::vector<std::pair<int, double>> {
                         { saturate, 100 }, { noise, 50 }, { bright, 50 }, { dark, 50 }, { width, 150 },
                         { instability, 100 }, { instabilityType, 1 }, { warble, 100 }, { flutter, 100 },
                         { tapeFlutterType, 3 } })
                    kernel->setParameter (i, v);
                st.ResumeTiming();
            }
            const double* ins[2] = { in.left.data() + b * block, in.right.data() + b * block };
            kernel->perform (ins, outs, block);
            b = (b + 1) % cycleBlocks;
            benchmark::DoNotOptimize (out[0].data());
            benchmark::ClobberMemory();
        }
        report (st);
    }
}

// Repeated, with the minimum reported next to the mean: on a shared machine the least disturbed run is the
// closest to what the code costs.
static double smallest (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); }

BENCHMARK (BM_Floor)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_KernelDefaults)->Arg (8)->Arg (4)->Arg (2)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_KernelDefaultsWarbleMoving)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_KernelEveryStageOn)->Arg (8)->Arg (4)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_KernelEveryStageOnGliding)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);

BENCHMARK_MAIN();
