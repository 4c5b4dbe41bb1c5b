// Cost of the whole plug-in next to the bare kernel, and the memory an instance holds.
//
//  - BM_WholeBlock/<block>/<settings>: the product processor's processBlock through the headless host (callback
//    lock, play head at 120 bpm and playing, no editor open), the bare kernel on the same input and the floor of
//    kernel_bench, timed in turns within each iteration so that all three see the same machine. Settings 0 are
//    the defaults, 1 every stage on. "ns/frame" is the whole processBlock; "x_kernel" is its ratio to the bare
//    kernel, "kernel_x_floor" and "x_floor" the kernel's and the plug-in's ratios to the floor. "x_kernel_fastest"
//    compares the fastest turn of each, which a busy machine disturbs least.
//  - BM_InstanceMemory/<rate>: heap bytes one more processor holds after it was created and prepared at that
//    rate (block 512), with no editor open ("held_bytes"), and what of it the scope's capture store holds.
//
// Run: processor_bench --benchmark_counters_tabular=true
#include "BenchSupport.h"
#include "GenState.h"
#include "PluginHost.h"
#include "engine/HushSwayMachineAudioProcessor.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace
{
    using namespace hush::bench;
    using Clock = std::chrono::steady_clock;

    // Each iteration runs this many frames of each contender, so that reading the clock costs nothing that counts.
    constexpr int framesPerTurn = 4096;

    struct Setting
    {
        const char* id;
        int kernelIndex;
        float value;
    };

    const Setting everyStageOn[] = {
        { "saturate", GenParam::saturate, 100 },       { "noise", GenParam::noise, 50 },
        { "bright", GenParam::bright, 50 },            { "dark", GenParam::dark, 50 },
        { "width", GenParam::width, 150 },             { "instability", GenParam::instability, 100 },
        { "instabilitytype", GenParam::instabilityType, 1 }, { "warble", GenParam::warble, 100 },
        { "flutter", GenParam::flutter, 100 },         { "tapefluttertype", GenParam::tapeFlutterType, 3 },
    };

    /** The whole plug-in as a host runs it: blocks of float samples handed to processBlock in place. Like a host
        wrapper, each call gets a buffer that refers to the host's channels at the block's position; the channels
        hold the whole turn, as the kernel's staged input does. */
    class PluginContender
    {
    public:
        PluginContender (int block, bool allStages)
            : blockSize (block), blocks (framesPerTurn / block), channels (2, blocks * block)
        {
            host.setChannelLayout (2, 2);
            host.playHead().bpm = 120.0;
            host.playHead().playing = true;
            host.prepare (sampleRate, blockSize);

            if (allStages)
                for (const auto& s : everyStageOn)
                    host.setParameter (s.id, s.value);
        }

        /** Copies the next turn's input into the channels, as the host's own input would arrive. */
        void stage (int start)
        {
            const auto& in = input();
            for (int i = 0; i < channels.getNumSamples(); ++i)
            {
                const auto at = ((size_t) start + (size_t) i) % in.size();
                channels.setSample (0, i, (float) in.left[at]);
                channels.setSample (1, i, (float) in.right[at]);
            }
        }

        void run()
        {
            for (int b = 0; b < blocks; ++b)
            {
                juce::AudioBuffer<float> block (channels.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
                host.processBlock (block);
            }
        }

    private:
        hush::host::PluginHost host;
        const int blockSize, blocks;
        juce::AudioBuffer<float> channels;
    };

    /** The kernel alone, with the same settings and transport, reading its double inputs directly. */
    class KernelContender
    {
    public:
        KernelContender (int block, bool allStages)
            : blockSize (block), blocks (framesPerTurn / block), kernel (GenState::create (sampleRate, block))
        {
            kernel->setParameter (GenParam::playheadBpm, 120.0);
            kernel->setParameter (GenParam::playheadIsPlaying, 1.0);

            if (allStages)
                for (const auto& s : everyStageOn)
                    kernel->setParameter (s.kernelIndex, s.value);

            for (auto& v : staged)
                v.assign ((size_t) framesPerTurn, 0.0);
            for (auto& v : outputs)
                v.assign ((size_t) blockSize, 0.0);
        }

        void stage (int start)
        {
            const auto& in = input();
            for (int i = 0; i < framesPerTurn; ++i)
            {
                const auto at = ((size_t) start + (size_t) i) % in.size();
                // The plug-in's input passes through single precision; the kernel's gets the same values.
                staged[0][(size_t) i] = (double) (float) in.left[at];
                staged[1][(size_t) i] = (double) (float) in.right[at];
            }
        }

        void run() noexcept
        {
            double* outs[4] = { outputs[0].data(), outputs[1].data(), outputs[2].data(), outputs[3].data() };

            for (int b = 0; b < blocks; ++b)
            {
                const double* ins[2] = { staged[0].data() + b * blockSize, staged[1].data() + b * blockSize };
                kernel->perform (ins, outs, blockSize);
            }

            benchmark::DoNotOptimize (outputs[0].data());
        }

    private:
        const int blockSize, blocks;
        std::unique_ptr<GenState> kernel;
        std::vector<double> staged[2], outputs[4];
    };

    /** The floor of kernel_bench, on the same input. */
    class FloorContender
    {
    public:
        FloorContender()
        {
            for (auto& v : staged)
                v.assign ((size_t) framesPerTurn, 0.0);
            for (auto& v : outputs)
                v.assign ((size_t) framesPerTurn, 0.0);
        }

        void stage (int start)
        {
            const auto& in = input();
            for (int i = 0; i < framesPerTurn; ++i)
            {
                const auto at = ((size_t) start + (size_t) i) % in.size();
                staged[0][(size_t) i] = in.left[at];
                staged[1][(size_t) i] = in.right[at];
            }
        }

        void run() noexcept
        {
            floor.run (staged[0].data(), staged[1].data(), outputs[0].data(), outputs[1].data(), framesPerTurn);
            benchmark::DoNotOptimize (outputs[0].data());
        }

    private:
        Floor floor;
        std::vector<double> staged[2], outputs[2];
    };

    template <typename Contender>
    double timeTurn (Contender& contender, int start)
    {
        contender.stage (start);
        const auto begin = Clock::now();
        contender.run();
        return std::chrono::duration<double> (Clock::now() - begin).count();
    }

    void BM_WholeBlock (benchmark::State& st)
    {
        FlushDenormals ftz;
        const int block = (int) st.range (0);
        const bool allStages = st.range (1) != 0;

        PluginContender plugin (block, allStages);
        KernelContender kernel (block, allStages);
        FloorContender floor;
        const int frames = (framesPerTurn / block) * block;

        // Past the fade-in and the parameter glides: the steady state a running session is in.
        int start = 0;
        for (int turn = 0; turn < (int) (20.0 * sampleRate / framesPerTurn); ++turn, start += frames)
        {
            timeTurn (plugin, start);
            timeTurn (kernel, start);
            timeTurn (floor, start);
        }

        double pluginSeconds = 0, kernelSeconds = 0, floorSeconds = 0;
        double pluginFastest = 1.0e9, kernelFastest = 1.0e9;

        for (auto _ : st)
        {
            const auto p = timeTurn (plugin, start);
            const auto k = timeTurn (kernel, start);
            kernelSeconds += k;
            floorSeconds += timeTurn (floor, start);
            pluginSeconds += p;
            pluginFastest = std::min (pluginFastest, p);
            kernelFastest = std::min (kernelFastest, k);
            st.SetIterationTime (p);
            start = (start + frames) % (int) input().size();
        }

        reportFrames (st, frames);
        st.counters["kernel_ns/frame"] = kernelSeconds * 1.0e9 / (double (st.iterations()) * frames);
        st.counters["x_kernel"] = pluginSeconds / kernelSeconds;
        st.counters["kernel_x_floor"] = kernelSeconds / floorSeconds;
        st.counters["x_floor"] = pluginSeconds / floorSeconds;
        // Each contender's fastest turn is the one the other programs on the machine disturbed least.
        st.counters["x_kernel_fastest"] = pluginFastest / kernelFastest;
    }

    size_t heapInUse()
    {
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;   // large blocks come from mmap and count only in the second
    }

    void BM_InstanceMemory (benchmark::State& st)
    {
        const auto rate = (double) st.range (0);
        size_t held = 0, store = 0;

        // The first instance in a process also builds what every later one shares (fonts, tables, the factory
        // presets on disk); the figure is what one more instance costs.
        { hush::host::PluginHost warmUp; warmUp.prepare (rate, 512); }

        for (auto _ : st)
        {
            const auto before = heapInUse();
            auto host = std::make_unique<hush::host::PluginHost>();
            host->prepare (rate, 512);
            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            host->processBlock (block);
            held = heapInUse() - before;

            auto& product = dynamic_cast<HushSwayMachineAudioProcessor&> (host->processor());
            store = product.oscilloscopeProcessor.channelInfo.memoryUsage();
            benchmark::DoNotOptimize (host.get());
        }

        st.counters["held_bytes"] = (double) held;
        st.counters["held_MB"] = (double) held / 1.0e6;
        st.counters["scope_store_bytes"] = (double) store;
    }
}

BENCHMARK (BM_WholeBlock)
    ->ArgsProduct ({ { 32, 64, 512 }, { 0, 1 } })
    ->UseManualTime()->MinTime (0.5)->Repetitions (5)->ComputeStatistics ("min", smallest);
BENCHMARK (BM_InstanceMemory)->Arg (48000)->Arg (192000)->Iterations (1);

int main (int argc, char** argv)
{
    // Creating a processor installs the factory presets into the user's folder: never the real one.
    const auto home = juce::File::createTempFile ("hush-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);

        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();

        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return status;
}
