// Cost of the tape kernel in ns per stereo frame at 48 kHz, block 512, next to a floor: a bare stereo delay
// line read at a cosine-modulated delay with linear interpolation, built from the same runtime blocks.
//
// Run: kernel_bench --benchmark_counters_tabular=true --benchmark_enable_random_interleaving=true
// The "ns/frame" counter is the figure to compare; the goals are relative to BM_Floor of the same run. On a
// shared or virtual machine the speed drifts between runs: interleaving the repetitions lets the floor and the
// kernel see the same conditions. A "/N" after a name runs the kernel's frame loops N lanes wide (8: AVX-512,
// 4: AVX2, 2: SSE2), as far as this CPU has them.
#include "BenchSupport.h"
#include "GenState.h"

#include <memory>

namespace
{
    using namespace hush::bench;
    constexpr double rate = sampleRate;
    constexpr int block = inputBlock;
    constexpr int cycleBlocks = inputBlocks;

    void report (benchmark::State& st) { reportFrames (st, block); }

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
        Floor floor;
        std::vector<double> out[2];
        for (auto& o : out)
            o.assign (block, 0.0);
        const auto& in = input();

        int b = 0;
        for (auto _ : st)
        {
            floor.run (in.left.data() + b * block, in.right.data() + b * block, out[0].data(), out[1].data(), block);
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

BENCHMARK (BM_Floor)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_KernelDefaults)->Arg (8)->Arg (4)->Arg (2)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_KernelDefaultsWarbleMoving)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_KernelEveryStageOn)->Arg (8)->Arg (4)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_KernelEveryStageOnGliding)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);

BENCHMARK_MAIN();
