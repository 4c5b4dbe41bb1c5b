// Cost of the tape kernel in ns per stereo frame at 48 kHz, block 512, next to a floor: a bare stereo delay
// line read at a cosine-modulated delay with linear interpolation, built from the same runtime blocks.
//
// Run: kernel_bench --benchmark_counters_tabular=true --benchmark_enable_random_interleaving=true
// The "ns/frame" counter is the figure to compare; the goals are relative to BM_Floor of the same run. On a
// shared or virtual machine the speed drifts between runs: interleaving the repetitions lets the floor and the
// kernel see the same conditions. A "/N" after a name runs the kernel's frame loops N lanes wide (8: AVX-512,
// 4: AVX2, 2: SSE2), as far as this CPU has them.
//
// At the end a table gives each kernel figure (the least of its repetitions) as a ratio to the defaults at the
// same lane width and to the floor, all from this one run.
#include "BenchSupport.h"
#include "GenState.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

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

    // Each tone stage on its own, at the settings the performance goals name.
    void BM_KernelNoise50 (benchmark::State& st) { runKernel (st, { { noise, 50 } }, 20.0, int (st.range (0))); }
    void BM_KernelBrightDark50 (benchmark::State& st)
    {
        runKernel (st, { { bright, 50 }, { dark, 50 } }, 20.0, int (st.range (0)));
    }
    void BM_KernelSaturate100 (benchmark::State& st) { runKernel (st, { { saturate, 100 } }, 20.0, int (st.range (0))); }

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
BENCHMARK (BM_KernelNoise50)->Arg (8)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_KernelBrightDark50)->Arg (8)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_KernelSaturate100)->Arg (8)->Arg (4)->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);

namespace
{
    // The console output as usual, and the least ns/frame of every benchmark kept for the table of ratios.
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const auto& run : runs)
            {
                if (run.run_type != Run::RT_Iteration || run.error_occurred)
                    continue;
                const auto counter = run.counters.find ("ns/frame");
                if (counter == run.counters.end())
                    continue;
                // Finished counters hold seconds per frame.
                const double ns = 1.0e9 * double (counter->second);
                const std::string name = baseName (run.benchmark_name());
                auto [it, added] = least.emplace (name, ns);
                if (! added && ns < it->second)
                    it->second = ns;
            }
        }

        void printRatios() const
        {
            const auto floor = least.find ("BM_Floor");
            if (floor == least.end())
                return;
            std::printf ("\n%-36s %10s %12s %10s\n", "least of the repetitions", "ns/frame", "x defaults", "x floor");
            for (const auto& [name, ns] : least)
            {
                const auto defaults = least.find (defaultsFor (name));
                if (defaults != least.end() && name != "BM_Floor")
                    std::printf ("%-36s %10.1f %12.2f %10.2f\n", name.c_str(), ns, ns / defaults->second, ns / floor->second);
                else
                    std::printf ("%-36s %10.1f %12s %10.2f\n", name.c_str(), ns, "", ns / floor->second);
            }
        }

    private:
        std::map<std::string, double> least;

        // "BM_KernelSaturate100/8/min_time:0.500/repeats:5" -> "BM_KernelSaturate100/8"
        static std::string baseName (const std::string& full)
        {
            const auto options = full.find ("/min_time");
            return options == std::string::npos ? full : full.substr (0, options);
        }

        static std::string defaultsFor (const std::string& name)
        {
            const auto slash = name.find ('/');
            const std::string lanes = slash == std::string::npos ? "/8" : name.substr (slash);
            return "BM_KernelDefaults" + lanes;
        }
    };
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
