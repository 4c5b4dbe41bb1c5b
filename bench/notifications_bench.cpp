// What the notification client pays for the largest inputs it accepts, all on the message thread or the cache
// worker:
//  - BM_Answer: reading a service answer of 1 MiB (the request's cap) of one shape;
//  - BM_CacheFile: reading back the "sync" file that answer left (at most 4 MiB, the read cap);
//  - BM_StopWhileDecoding: closing the editor while its cache worker decodes (see there).
// Each reports "ratio", its time over the floor measured in the same run: JUCE's JSON parser alone on the same text
// (each record's, for the cache file), which every reader built on it pays. Goal: every shape within a small
// factor of the floor, where a character-by-character juce::String once made a long string cost seconds and a
// flood of property names cost seconds inside the parser (that shape is now refused before parsing).
//
// Run: notifications_bench --benchmark_counters_tabular=true

#include "notifications/model/CacheFile.h"
#include "notifications/model/LocalSync.h"
#include "notifications/model/NotificationPictures.h"
#include "notifications/model/ServiceAnswer.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace
{
    using namespace ZelkAudio::PluginNotifications;

    constexpr int answerBytes = 1024 * 1024;

    juce::String element (const juce::String& id, const juce::String& field, const juce::String& text)
    {
        return "{\"id\":\"" + id + "\",\"" + field + "\":\"" + text + "\"}";
    }

    // Elements of one shape until the answer is as long as the cap allows.
    juce::String answerOf (const std::function<juce::String (int)>& elementAt)
    {
        juce::MemoryOutputStream out;
        out << "[";

        for (int i = 0;; ++i)
        {
            const auto next = elementAt (i);

            if (next.isEmpty() || (int) out.getDataSize() + (int) next.getNumBytesAsUTF8() + 2 > answerBytes)
                break;

            if (i > 0)
                out << ",";

            out << next;
        }

        out << "]";
        return out.toUTF8();
    }

    juce::String longText (const char* unit, int bytes)
    {
        return juce::String::repeatedString (juce::CharPointer_UTF8 (unit), bytes / (int) std::strlen (unit));
    }

    juce::String manyPropertyNames()
    {
        juce::MemoryOutputStream out;
        out << "[{\"id\":\"a\"";

        for (int i = 0; (int) out.getDataSize() < answerBytes - 32; ++i)
            out << ",\"p" << i << "\":0";

        out << "}]";
        return out.toUTF8();
    }

    const juce::String& shape (int index)
    {
        static const juce::String shapes[] = {
            // One notification with the longest picture a row decodes.
            answerOf ([] (int i) { return i == 0 ? element ("a", "imageBase64", longText ("QUJD", maxPictureBase64Length)) : juce::String(); }),
            // One unused field as long as the answer.
            answerOf ([] (int i) { return i == 0 ? element ("a", "metaJson", longText ("m", answerBytes - 64)) : juce::String(); }),
            // Bodies of raw control characters, six bytes each once written as JSON.
            answerOf ([] (int i) { return element ("n" + juce::String (i), "body", longText ("\x01", 10000)); }),
            // Bodies of characters beyond U+FFFF, twelve bytes each once written as JSON.
            answerOf ([] (int i) { return element ("n" + juce::String (i), "body", longText ("\xf0\x9f\x98\x80", 40000)); }),
            // Many small notifications.
            answerOf ([] (int i) { return element ("n" + juce::String (i), "title", "t"); }),
            // One object with as many distinct property names as fit.
            manyPropertyNames(),
        };

        return shapes[index];
    }

    const char* const shapeNames[] = { "picture", "unused field", "control characters", "astral characters",
                                       "many notifications", "many property names" };

    template <typename Work>
    double bestOf (int runs, Work&& work)
    {
        double best = 1.0e9;

        for (int i = 0; i < runs; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            work();
            best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }

        return best;
    }

    void report (benchmark::State& state, double bestSeconds, double floorSeconds)
    {
        state.counters["best_ms"] = bestSeconds * 1000.0;
        state.counters["floor_ms"] = floorSeconds * 1000.0;
        state.counters["ratio"] = bestSeconds / floorSeconds;
    }

    void BM_Answer (benchmark::State& state)
    {
        const auto& text = shape ((int) state.range (0));
        state.SetLabel (shapeNames[state.range (0)]);
        double best = 1.0e9;
        size_t kept = 0;

        for (auto _ : state)
        {
            best = std::min (best, bestOf (1, [&]
            {
                const auto list = ServiceAnswer::parse (text);
                kept = list ? (size_t) list->size() : 0;
            }));
        }

        report (state, best, bestOf (3, [&] { benchmark::DoNotOptimize (juce::JSON::parse (text)); }));
        state.counters["kept"] = (double) kept;
    }

    void BM_CacheFile (benchmark::State& state)
    {
        const auto list = ServiceAnswer::parse (shape ((int) state.range (0)));
        juce::Array<juce::MemoryBlock> records;
        for (auto& n : list.value_or (juce::Array<Notification>()))
            records.add (serialiseNotification (n));
        const auto file = joinRecords (records);

        state.SetLabel (shapeNames[state.range (0)]);
        double best = 1.0e9;

        for (auto _ : state)
            best = std::min (best, bestOf (1, [&]
            {
                for (auto& record : splitRecords (file))
                    benchmark::DoNotOptimize (decodeSyncRecord (record));
            }));

        report (state, best, bestOf (3, [&]
        {
            for (auto& record : splitRecords (file))
                benchmark::DoNotOptimize (juce::JSON::parse (record.toString()));
        }));
        state.counters["file_bytes"] = (double) file.getSize();
    }

    // The cache worker is destroyed while it decodes a file of the longest records it decodes (whose texts need
    // repairs, the slowest path); "stop_*_ms" is how long the destructor waited for the thread to end by itself.
    // Floor: decoding one such record whole, which a worker that checked its exit flag only between records would
    // have to finish first.
    void BM_StopWhileDecoding (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI messageManager;
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("hush-notifications-bench-" + juce::Uuid().toString());
        folder.createDirectory();

        const auto unit = juce::String ("x\x07") + "\\ud800";
        const auto text = "{\"id\":\"big\",\"body\":\""
                          + juce::String::repeatedString (unit, (int) (maxSyncRecordBytes - 64) / unit.length()) + "\"}";
        const juce::MemoryBlock record (text.toRawUTF8(), text.getNumBytesAsUTF8());
        const auto file = joinRecords ({ record, record, record });

        Config config;
        config.dataFolder = folder;
        auto other = std::make_unique<juce::DynamicObject>();
        other->setProperty ("id", "other");
        const juce::Array<Notification> handedOver { Notification (juce::var (other.release())) };

        std::vector<double> stops;

        for (auto _ : state)
        {
            folder.getChildFile ("sync").replaceWithData (file.getData(), file.getSize());
            auto sync = std::make_unique<LocalSync> (config);
            sync->syncNotifications (handedOver);
            juce::Thread::sleep (20);

            const auto start = std::chrono::steady_clock::now();
            sync.reset();
            stops.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }

        const auto decode = bestOf (3, [&] { benchmark::DoNotOptimize (decodeSyncRecord (record)); });
        std::sort (stops.begin(), stops.end());
        const auto worst = stops.back();

        state.counters["stop_median_ms"] = stops[stops.size() / 2] * 1000.0;
        state.counters["stop_worst_ms"] = worst * 1000.0;
        state.counters["floor_ms"] = decode * 1000.0;
        state.counters["ratio"] = worst / decode;
        folder.deleteRecursively();
    }
}

BENCHMARK (BM_Answer)->DenseRange (0, 5)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_CacheFile)->DenseRange (0, 5)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_StopWhileDecoding)->Unit (benchmark::kMillisecond)->Iterations (20);

BENCHMARK_MAIN();
