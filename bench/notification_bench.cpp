// Opening the notification client on the message thread, as an editor does, when the cache lists notifications
// that have no flags yet (new ids: the flags are made in the same opening):
//  - BM_OpenWithNewIds/N: the client's construction (the manager's first pass over the cached list, the bubble,
//    the panel with one row per visible notification) over N new ids, with or without a small picture each;
//  - N = 1 is the floor: what any opening that shows a notification pays.
// The summary prints each case's median as a difference to and a ratio of the floor (goal: 1000 new ids within a
// second of one).
//
// Run: notification_bench --benchmark_counters_tabular=true

#include "host/TemporaryHome.h"
#include "notifications/model/CacheFile.h"
#include "notifications/views/Client.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace
{
    using namespace ZelkAudio::PluginNotifications;
    using Clock = std::chrono::steady_clock;

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    /** A 64 x 64 PNG as Base64, like a small product picture. */
    juce::String smallPicture()
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::purple, 64, 64, false));
        g.fillAll();

        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        return juce::Base64::toBase64 (png.getData(), png.getDataSize());
    }

    /** The bytes of a "sync" file listing count notifications. */
    juce::MemoryBlock syncBytes (int count, bool withPictures)
    {
        const auto picture = withPictures ? smallPicture() : juce::String();
        juce::Array<juce::MemoryBlock> records;

        for (int i = 0; i < count; ++i)
        {
            auto object = std::make_unique<juce::DynamicObject>();
            object->setProperty ("id", "id-" + juce::String (i));
            object->setProperty ("publicationTime", juce::String (1700000000000LL + i));
            object->setProperty ("productId", "hush-swaymachine");
            object->setProperty ("title", "Notification " + juce::String (i));
            object->setProperty ("body", "A body of a few words, as the service sends them.");
            object->setProperty ("url", "");
            object->setProperty ("metaJson", "{}");
            object->setProperty ("imageBase64", picture);
            records.add (serialiseNotification (Notification (juce::var (object.release()))));
        }

        return joinRecords (records);
    }

    std::map<std::pair<int, bool>, double> medians;

    void BM_OpenWithNewIds (benchmark::State& state)
    {
        const int count = (int) state.range (0);
        const bool withPictures = state.range (1) != 0;
        const auto sync = syncBytes (count, withPictures);
        std::vector<double> times;
        int rows = 0;

        for (auto _ : state)
        {
            // A fresh cache folder each time: every id is new, its flags are made in this opening.
            const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                    .getChildFile ("cache-" + juce::Uuid().toString());
            folder.createDirectory();
            CacheFile::write (folder.getChildFile ("sync"), sync);

            Config config;
            config.productId = "hush-swaymachine";
            config.companyName = "Zelk Audio";
            config.panelAspectRatio = 1.7f;
            config.bubbleScale = 1.0f;
            config.dataFolder = folder;
            config.serviceUrl = juce::URL ("http://127.0.0.1:9");   // never asked: no message loop runs

            const auto start = Clock::now();
            auto client = std::make_unique<Client> (config);
            client->setSize (786, 320);
            const double elapsed = std::chrono::duration<double, std::milli> (Clock::now() - start).count();

            rows = client->notificationManager.visible.size();
            client.reset();
            folder.deleteRecursively();

            state.SetIterationTime (elapsed / 1000.0);
            times.push_back (elapsed);
        }

        medians[{ count, withPictures }] = median (times);
        state.counters["median_ms"] = median (times);
        state.counters["rows"] = rows;
    }

    BENCHMARK (BM_OpenWithNewIds)->ArgsProduct ({ { 1, 100, 300, 1000 }, { 0, 1 } })
        ->UseManualTime()->Iterations (7)->Unit (benchmark::kMillisecond);
}

int main (int argc, char** argv)
{
    hush::host::TemporaryHome home ("notification-bench");
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (bool pictures : { false, true })
    {
        const double floor = medians[{ 1, pictures }];

        for (auto& [key, value] : medians)
            if (key.second == pictures && key.first > 1)
                std::printf ("%4d new ids%s: %.1f ms, %.1f ms over one new id (%.1f ms), %.1f x (goal: 1000 within "
                             "1000 ms of one)\n",
                             key.first, pictures ? " with pictures" : "", value, value - floor, floor,
                             floor > 0 ? value / floor : 0.0);
    }

    return 0;
}
