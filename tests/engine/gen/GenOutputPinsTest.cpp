// The kernel's output bits pinned for fixed inputs, seeds and settings. The other kernel tests compare the
// batched path with the per-frame one, or the formulas within tolerances; a change that moved both paths the
// same way would pass them, but not these hashes. Every way of running the batched path (two, four or eight
// lanes, steady segments on or off) must give the same bits, so each pinned hash holds for all of them. The
// literal path has hashes of its own: they equal the batched ones except where the soft clipper runs (libm's
// sin there, the clipper's own polynomial on the batched path), and they assume glibc's libm.
//
// When a change to the sound is intended, print the new hashes with HUSH_PRINT_OUTPUT_HASHES=1 and copy them in.
#include "KernelTestSupport.h"
#include "GenRuntime.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

using namespace kerneltest;
using namespace GenParam;

namespace
{
    constexpr double rate = 48000.0;

    struct Fnv1a
    {
        std::uint64_t h = 0xcbf29ce484222325ull;

        void add (std::uint64_t word)
        {
            for (int i = 0; i < 8; ++i)
            {
                h ^= (word >> (8 * i)) & 0xFFu;
                h *= 0x100000001b3ull;
            }
        }
    };

    struct Case
    {
        const char* name;
        std::uint64_t seed;
        Settings settings;   // from the start
        Settings moves;      // after the first second, so that ramps, smoothers and glides are on their way
        std::uint64_t batched, literal;
        double settleSeconds = 0.0;   // run before the hashed part, long enough for the 2-s smoothers to arrive
    };

    enum class Path
    {
        batched,
        batchedFrameByFrame,   // steady segments off
        literal
    };

    // One and a half seconds of a clamped hiss and a sine, in uneven blocks; the hash covers all four outputs
    // and the noise source's state afterwards (so the number and order of draws count too).
    std::uint64_t render (const Case& c, Path path)
    {
        GenNoise::reseedForTesting (c.seed);
        auto s = makeState (rate);
        s->setReferenceModeForTesting (path == Path::literal);
        s->setSteadySegmentsForTesting (path != Path::batchedFrameByFrame);
        apply (*s, c.settings);
        if (c.settleSeconds > 0.0)
        {
            const int n = int (rate * c.settleSeconds);
            run (*s, hiss (n, 99), sine (97.0, n, rate, 0.6));
        }

        const int first = int (rate), second = int (rate / 2);
        const auto a = hiss (first + second, std::uint32_t (c.seed) + 1), b = sine (317.0, first + second, rate, 0.8);
        const auto head = [] (const Signal& x, int n) { return Signal (x.begin(), x.begin() + n); };
        const auto tail = [] (const Signal& x, int n) { return Signal (x.begin() + n, x.end()); };

        Fnv1a hash;
        const auto take = [&hash] (const Outputs& out)
        {
            for (int ch = 0; ch < 4; ++ch)
                for (double v : out[ch])
                    hash.add (genBitsOf (v));
        };
        take (run (*s, head (a, first), head (b, first), { 512, 37, 1000 }));
        apply (*s, c.moves);
        take (run (*s, tail (a, first), tail (b, first), { 256, 129 }));
        hash.add (GenNoise::stateForTesting());
        EXPECT_EQ (s->errorCode, 0) << c.name;
        return hash.h;
    }

    const Case cases[] = {
        { "defaults", 1, {}, {}, 0xecccf2edc5b89c68, 0xecccf2edc5b89c68 },
        { "every stage on", 2, everyStageOn, {}, 0xc4fd7c2c59b547b7, 0xae74bc323220a663 },
        { "Pristine flutter", 3, { { flutter, 100 }, { tapeFlutterType, 0 } }, {}, 0xedf860ffd936a7a7, 0xedf860ffd936a7a7 },
        { "Sway flutter", 4, { { flutter, 100 }, { tapeFlutterType, 1 } }, {}, 0x9be664cf9ba4e9a5, 0x9be664cf9ba4e9a5 },
        { "Wonky flutter", 5, { { flutter, 100 }, { tapeFlutterType, 2 } }, {}, 0xdf463e947313493e, 0xdf463e947313493e },
        { "Loose flutter", 6, { { flutter, 100 }, { tapeFlutterType, 3 } }, {}, 0x82996f3a62b23163, 0x82996f3a62b23163 },
        { "Saturate alone", 7, { { saturate, 100 } }, {}, 0x341d57581c769599, 0x55ea1e1486c5f271 },
        { "Saturate partway", 8, { { saturate, 37 } }, {}, 0x6756547796d61f7d, 0x0feb7fe0b1c05b7c },
        { "Noise alone", 9, { { noise, 50 } }, {}, 0x88a2b8e9ff1a0af7, 0x88a2b8e9ff1a0af7 },
        { "Bright alone", 10, { { bright, 50 } }, {}, 0x53efb61731586535, 0x53efb61731586535 },
        { "Dark alone", 11, { { dark, 50 } }, {}, 0x7c10960da7215f35, 0x7c10960da7215f35 },
        { "Volume alone", 12, { { volume, 7.5 } }, {}, 0xf121b5be3463c12c, 0xf121b5be3463c12c },
        { "Width alone", 13, { { width, 170 }, { warbleWidth, 40 } }, {}, 0x2c4a27bdb664b63a, 0x2c4a27bdb664b63a },
        { "Slow instability", 14, { { instability, 100 }, { instabilityType, 0 } }, {}, 0xe21067c68b6f6509, 0xe21067c68b6f6509 },
        { "Jitter instability", 15, { { instability, 100 }, { instabilityType, 1 } }, {}, 0x10ad0b8ddcb629c5, 0x10ad0b8ddcb629c5 },
        { "sync at 120 bpm", 16,
          { { warbleTimeMode, 1 }, { flutterTimeMode, 1 }, { playheadBpm, 120 }, { playheadIsPlaying, 1 },
            { flutter, 60 }, { warbleSpeedSync, 15 }, { flutterSpeedSync, 6 } },
          {}, 0xfe7e25dc714b763a, 0xfe7e25dc714b763a },
        { "glides in progress", 17, { { flutter, 30 } },
          { { intensity, 35 }, { width, 180 }, { saturate, 60 }, { bright, 40 }, { dark, 20 }, { noise, 10 },
            { volume, -9 }, { warble, 80 }, { tapeFlutterType, 2 }, { toneControl, 1 } },
          0xdcf34ca91016bd3c, 0xee863395c5d25ba7 },
        { "Noise over Pristine flutter", 19, { { noise, 35 }, { tapeFlutterType, 0 }, { flutter, 20 } }, {}, 0xd4e86e5322a75c0a,
          0xd4e86e5322a75c0a },
        { "stages switched off mid-run", 18, everyStageOn,
          { { toneControl, 0 }, { playheadIsPlaying, 1 }, { instability, 0 } }, 0x057d2539be184148, 0xd4bee7cf17757ba2 },
    };

    // The same with the smoothers arrived, where the batched path can settle a stage's shape for a whole chunk.
    const Case settledCases[] = {
        { "Saturate settled", 20, { { saturate, 100 } }, {}, 0x08a1698b4c4a8043, 0xf095bad1ec035728, 10.0 },
        { "every stage on settled", 21, everyStageOn, {}, 0xa3600235dd2550b6, 0xb9d42a6e91ddfe67, 10.0 },
        { "tone stages settled over Sway", 22, { { noise, 50 }, { bright, 50 }, { dark, 50 }, { saturate, 60 } }, {},
          0x0390c0e2c5b0f3e2, 0x7a994194702a2a92, 10.0 },
    };

    std::vector<Case> allCases()
    {
        std::vector<Case> all (std::begin (cases), std::end (cases));
        all.insert (all.end(), std::begin (settledCases), std::end (settledCases));
        return all;
    }

    bool printing() { return std::getenv ("HUSH_PRINT_OUTPUT_HASHES") != nullptr; }
}

TEST (GenOutputPins, EveryWayOfRunningTheBatchedPathGivesThePinnedBits)
{
    const int widest = 8;
    for (const auto& c : allCases())
    {
        const std::uint64_t widestHash = render (c, Path::batched);
        if (printing())
            std::printf ("%-28s batched 0x%016" PRIx64 "\n", c.name, widestHash);
        EXPECT_EQ (widestHash, c.batched) << c.name;
        EXPECT_EQ (render (c, Path::batchedFrameByFrame), c.batched) << c.name << ", frame by frame";

        // Whatever lane width this CPU offers, narrower ones must agree with it.
        for (int lanes : { 4, 2 })
        {
            GenState::limitVectorWidthForTesting (lanes);
            EXPECT_EQ (render (c, Path::batched), c.batched) << c.name << ", " << lanes << " lanes";
        }
        GenState::limitVectorWidthForTesting (widest);
    }
}

TEST (GenOutputPins, TheLiteralPathGivesThePinnedBits)
{
    for (const auto& c : allCases())
    {
        const std::uint64_t hash = render (c, Path::literal);
        if (printing())
            std::printf ("%-28s literal 0x%016" PRIx64 "\n", c.name, hash);
        EXPECT_EQ (hash, c.literal) << c.name;
    }
}
