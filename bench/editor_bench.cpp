// Opening the editor, from createEditor to the first complete paint at 100 % (786 x 320), on the message thread:
//  - first opening in the process (decoding the artwork and parsing the vector art included), printed before the
//    benchmarks run;
//  - BM_ProductEditorOpen: median of reopenings (goal: at most 150 ms);
//  - BM_ProductEditorOpenImagesExpired: the same after JUCE's image cache has let the decoded bitmaps go (it does
//    so a few seconds after the last editor closed), as when a user reopens the window later;
//  - BM_GenericEditorOpen: the editor base with its generic parameter panel, for comparison;
//  - BM_Floor: a component that only draws the panel's background picture at the same size: what any editor that
//    shows the panel pays at least.
// "median_ms" is over the timed openings; "heap_MB" is what an open, painted product editor adds to the heap.
// The summary at the end gives the product editor's median as a ratio to the floor and to the generic panel.
//
// Run: editor_bench --benchmark_counters_tabular=true

#include "BinaryData.h"
#include "engine/HushSwayMachineAudioProcessor.h"
#include "host/TemporaryHome.h"
#include "panel/HushSwayMachineAudioProcessorEditor.h"
#include "resources/EmbeddedArt.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    size_t heapInUse()
    {
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    HushSwayMachineAudioProcessor& sharedProcessor()
    {
        static auto* processor = new HushSwayMachineAudioProcessor();
        return *processor;
    }

    /** What the host does when it opens the window: make the editor, let the posted set-up run (it applies the
        window size), and paint it once. The editor is returned open. */
    std::unique_ptr<juce::AudioProcessorEditor> openAndPaint (const std::function<juce::AudioProcessorEditor*()>& make)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (make());

        if (auto* zelk = dynamic_cast<ZelkAudioProcessorEditor*> (editor.get()))
            for (int i = 0; i < 200 && zelk->getPluginWindowHandler() == nullptr; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        editor->setSize (786, 320);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        return editor;
    }

    juce::AudioProcessorEditor* makeProductEditor() { return sharedProcessor().createEditor(); }
    juce::AudioProcessorEditor* makeGenericEditor() { return new ZelkAudioProcessorEditor (sharedProcessor(), nullptr); }

    struct Medians
    {
        double first = 0, product = 0, productImagesExpired = 0, generic = 0, floor = 0, heapMB = 0;
    } medians;

    void timeOpenings (benchmark::State& state,
                       const std::function<juce::AudioProcessorEditor*()>& make,
                       double& result,
                       bool imagesExpired = false)
    {
        std::vector<double> times;
        size_t heapAdded = 0;

        for (auto _ : state)
        {
            if (imagesExpired)
                juce::ImageCache::releaseUnusedImages();

            const auto heapBefore = heapInUse();
            const auto start = Clock::now();
            auto editor = openAndPaint (make);
            const double elapsed = millisecondsSince (start);
            heapAdded = heapInUse() - heapBefore;

            state.SetIterationTime (elapsed / 1000.0);
            times.push_back (elapsed);
            editor.reset();
            // What closing leaves for the message loop (timers, posted calls) runs between openings.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        result = median (times);
        state.counters["median_ms"] = result;
        state.counters["heap_MB"] = (double) heapAdded / 1.0e6;

        if (&result == &medians.product)
            medians.heapMB = (double) heapAdded / 1.0e6;
    }

    void BM_ProductEditorOpen (benchmark::State& state) { timeOpenings (state, makeProductEditor, medians.product); }
    void BM_ProductEditorOpenImagesExpired (benchmark::State& state)
    {
        timeOpenings (state, makeProductEditor, medians.productImagesExpired, true);
    }

    void BM_GenericEditorOpen (benchmark::State& state) { timeOpenings (state, makeGenericEditor, medians.generic); }

    void BM_Floor (benchmark::State& state)
    {
        struct Background : juce::Component
        {
            void paint (juce::Graphics& g) override
            {
                const auto image = EmbeddedArt::image (BinaryData::BG_png, BinaryData::BG_pngSize);
                g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
            }
        };

        std::vector<double> times;

        for (auto _ : state)
        {
            const auto start = Clock::now();
            Background background;
            background.setSize (786, 320);
            const auto image = background.createComponentSnapshot (background.getLocalBounds(), true, 1.0f);
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
            const double elapsed = millisecondsSince (start);
            state.SetIterationTime (elapsed / 1000.0);
            times.push_back (elapsed);
        }

        medians.floor = median (times);
        state.counters["median_ms"] = medians.floor;
    }

    BENCHMARK (BM_Floor)->UseManualTime()->Iterations (21)->Unit (benchmark::kMillisecond);
    BENCHMARK (BM_GenericEditorOpen)->UseManualTime()->Iterations (21)->Unit (benchmark::kMillisecond);
    BENCHMARK (BM_ProductEditorOpen)->UseManualTime()->Iterations (21)->Unit (benchmark::kMillisecond);
    BENCHMARK (BM_ProductEditorOpenImagesExpired)->UseManualTime()->Iterations (21)->Unit (benchmark::kMillisecond);
}

int main (int argc, char** argv)
{
    hush::host::TemporaryHome home ("editor-bench");
    juce::ScopedJuceInitialiser_GUI juce;

    // The processor is made outside the timing, as a host has it long before the window opens.
    sharedProcessor();

    {
        const auto heapBefore = heapInUse();
        const auto start = Clock::now();
        auto editor = openAndPaint (makeProductEditor);
        medians.first = millisecondsSince (start);
        std::printf ("first product editor opening in this process: %.1f ms (heap added, caches included: %.1f MB)\n",
                     medians.first,
                     (double) (heapInUse() - heapBefore) / 1.0e6);
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("product editor open to first paint: median %.1f ms (goal <= 150), %.2f x floor (%.1f ms), "
                 "%.2f x generic panel (%.1f ms); %.1f ms once the image cache has let the bitmaps go; first opening "
                 "%.1f ms; an open editor adds %.1f MB of heap\n",
                 medians.product,
                 medians.floor > 0 ? medians.product / medians.floor : 0.0,
                 medians.floor,
                 medians.generic > 0 ? medians.product / medians.generic : 0.0,
                 medians.generic,
                 medians.productImagesExpired,
                 medians.first,
                 medians.heapMB);

    delete &sharedProcessor();
    return 0;
}
