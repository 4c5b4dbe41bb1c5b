// The scope's two costs that matter:
//  - BM_StoreMemory: bytes the capture store holds per plug-in instance at a sample rate while a display shows it
//    (goal: at most 2 MB at 48 kHz); with the editor closed there is no store. "store_bytes" counts the rings and
//    snapshots with a display attached, "closed_store_bytes" without; "heap_bytes" is what creating and preparing a
//    whole capture side took from the heap with the editor closed, measured.
//  - BM_Refresh: message-thread time of one screen refresh, a trace-building pass plus the display's paint, with the
//    display at twice its 456 x 272 base size and 60 refreshes of audio arriving per second (goal: median at most
//    1 ms). "median_ms", "p99_ms" and "worst_ms" are over the timed refreshes; "pass_median_ms" is the trace-building
//    part alone.
//
// Run: scope_bench --benchmark_counters_tabular=true

#include "scope/OscilloscopeDisplay.h"
#include "scope/OscilloscopeProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
    using namespace ZelkAudio::Oscilloscope;

    size_t heapInUse()
    {
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;   // large blocks come from mmap and count only in the second
    }

    void BM_StoreMemory (benchmark::State& state)
    {
        const auto rate = (double) state.range (0);
        size_t storeBytes = 0, closedStoreBytes = 0, heapBytes = 0;

        for (auto _ : state)
        {
            const auto before = heapInUse();
            auto processor = std::make_unique<Processor>();
            processor->prepare (rate, 512);
            heapBytes = heapInUse() - before;
            closedStoreBytes = processor->channelInfo.memoryUsage();

            Display display (*processor);
            display.setBounds (0, 0, 456, 272);
            storeBytes = processor->channelInfo.memoryUsage();
            benchmark::DoNotOptimize (processor.get());
        }

        state.counters["store_bytes"] = (double) storeBytes;
        state.counters["closed_store_bytes"] = (double) closedStoreBytes;
        state.counters["store_MB"] = (double) storeBytes / 1.0e6;
        state.counters["heap_bytes"] = (double) heapBytes;
    }

    juce::Image loadArt (const char* name)
    {
        auto image = juce::ImageFileFormat::loadFrom (juce::File (HUSH_SCOPE_ART_DIR).getChildFile (name));

        if (! image.isValid())
        {
            image = juce::Image (juce::Image::ARGB, 456, 272, true);
            image.clear (image.getBounds(), juce::Colour (0x80302820));
        }

        return image;
    }

    /** A parent dressed like the main panel around a display of twice the base size. */
    struct Panel : juce::Component
    {
        explicit Panel (Processor& scope) : display (scope)
        {
            addAndMakeVisible (display);
            display.backgroundImage = loadArt ("Display_BG.png");
            display.foregroundImage = loadArt ("Display_Shine.png");
            display.updateAspectRatio();
            scope.channelInfo.channels[0]->colour = 0xffd16666;
            scope.channelInfo.channels[1]->colour = 0xffff8552;
            display.insets = juce::BorderSize<float> (0.07f, 0.02f, 0.07f, 0.02f);
            setSize (1000, 640);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }

        void resized() override
        {
            display.setBounds (44, 48, 912, 544);
            for (auto* channel : display.channelInfo->channels)
                channel->lineThickness = 0.005f * 662.0f * 2.0f;   // the main panel's 0.005 x its height
        }

        Display display;
    };

    struct Transport : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setIsPlaying (true);
            return info;
        }
    };

    void BM_Refresh (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        constexpr int samplesPerRefresh = 800;   // 60 refreshes a second

        Processor scope;
        scope.prepare (rate, 512);
        Panel panel (scope);
        auto& display = panel.display;
        // The display's controls announce their defaults ("1/2 note") asynchronously.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        Transport transport;

        juce::Image target (juce::Image::RGB, display.getWidth(), display.getHeight(), true);
        std::vector<float> left (samplesPerRefresh), right (samplesPerRefresh);
        const float* channels[] = { left.data(), right.data() };
        double nowMs = 1000.0;
        long long sampleClock = 0;

        auto deliverAudio = [&]
        {
            for (int i = 0; i < samplesPerRefresh; ++i, ++sampleClock)
            {
                const auto t = (double) sampleClock / rate;
                left[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1.3 * t);
                right[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1.3 * t + 1.0);
            }

            scope.channelInfo.pushSamples (channels, 2, samplesPerRefresh, &transport);
        };

        std::vector<double> times, passTimes;

        // One refresh as the display's refresh callback runs it: the pass, then the paint it asks for.
        auto refresh = [&]
        {
            const auto start = std::chrono::steady_clock::now();
            nowMs += 1000.0 / 60.0;
            scope.channelInfo.process (display.passTiming, nowMs);
            const auto passed = std::chrono::steady_clock::now();
            {
                juce::Graphics g (target);
                display.paintEntireComponent (g, false);
            }
            const auto end = std::chrono::steady_clock::now();
            times.push_back (std::chrono::duration<double, std::milli> (end - start).count());
            passTimes.push_back (std::chrono::duration<double, std::milli> (passed - start).count());
        };

        // Fill the store past its threshold and let the picture settle before timing.
        for (int i = 0; i < 120; ++i)
        {
            deliverAudio();
            refresh();
        }

        times.clear();
        passTimes.clear();

        for (auto _ : state)
        {
            state.PauseTiming();
            deliverAudio();
            state.ResumeTiming();
            refresh();
        }

        std::sort (times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[times.size() * 99 / 100];
        state.counters["worst_ms"] = times.back();
        std::sort (passTimes.begin(), passTimes.end());
        state.counters["pass_median_ms"] = passTimes[passTimes.size() / 2];
        state.counters["display_w"] = display.getWidth();
        state.counters["display_h"] = display.getHeight();
    }
}

BENCHMARK (BM_StoreMemory)->Arg (48000)->Arg (192000)->Iterations (1);
BENCHMARK (BM_Refresh)->Iterations (2000)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
