// Real-time behaviour of perform: no heap use, and parameter writes from another thread while it runs.
#include "KernelTestSupport.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>

using namespace kerneltest;

// Runs with every stage on, in 512-frame blocks, under a counter of heap allocations, and changes
// the flutter type between blocks so that switching types is counted as well; the count must stay
// 0.
TEST (GenKernelRealtime, PerformNeverAllocates)
{
    auto s = makeState (48000.0, 512);
    apply (*s, everyStageOn);

    const auto in1 = hiss (48000, 21), in2 = sine (100.0, 48000);
    Outputs out;
    // Output buffers are sized before counting starts, so that only perform's own allocations are
    // counted.
    for (auto& c : out.ch)
        c.assign (in1.size(), 0.0);

    {
        hush::test::ScopedAllocationCounter counter;
        // 48000 is not a multiple of 512, so the loop stops after 93 full blocks (47616 frames)
        // and the last 384 frames are not processed.
        for (std::size_t pos = 0; pos + 512 <= in1.size(); pos += 512)
        {
            const double* in[2] = { in1.data() + pos, in2.data() + pos };
            double* o[4] = { out.ch[0].data() + pos, out.ch[1].data() + pos, out.ch[2].data() + pos, out.ch[3].data() + pos };
            s->perform (in, o, 512);
            // (pos / 512) % 4 steps through the flutter types 0, 1, 2, 3, one per block.
            s->setParameter (GenParam::tapeFlutterType, double ((pos / 512) % 4));
        }
        EXPECT_EQ (counter.count(), 0u);
    }

    // The counter works: creation does allocate.
    hush::test::ScopedAllocationCounter counter;
    // Creation with the counter on must count something; otherwise the zero above could come from
    // a counter that sees nothing.
    auto other = GenState::create (48000.0, 512);
    EXPECT_GT (counter.count(), 0u);
}

TEST (GenKernelRealtime, ParameterWritesFromAnotherThreadWhileProcessingStayFiniteAndInRange)
{
    GenParameterStore store;
    auto s = GenState::create (48000.0, 256, &store);
    ASSERT_NE (s, nullptr);
    apply (*s, everyStageOn);

    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        std::mt19937 rng (7);
        // Indices from -2 to kNumParams + 1 put two invalid ones on each side, and values from
        // -500 to 6000 reach past every range in the table on both sides, so clamping and index
        // rejection run while perform reads the same store.
        std::uniform_int_distribution<int> index (-2, GenState::kNumParams + 1);
        std::uniform_real_distribution<double> value (-500.0, 6000.0);
        long n = 0;
        while (! stop.load())
        {
            const int i = index (rng);
            // Every 97th write is a NaN, which the store must drop and keep the earlier value.
            store.set (i, (++n % 97) == 0 ? std::nan ("") : value (rng));
        }
    });

    const auto in = hiss (256, 3);
    bool finite = true;
    // 400 blocks of 256 frames run while the writer keeps going; one non-finite sample on any
    // channel makes the flag false for good.
    for (int b = 0; b < 400; ++b)
    {
        const auto out = run (*s, in, in, { 256 });
        for (int ch = 0; ch < 4; ++ch)
            for (double v : out[ch])
                finite = finite && std::isfinite (v);
    }
    stop = true;
    writer.join();

    EXPECT_TRUE (finite);
    EXPECT_EQ (s->errorCode, 0);
    // After the writer stops, every stored value must lie within its record's range despite the
    // out-of-range and NaN writes.
    for (int i = 0; i < GenState::kNumParams; ++i)
    {
        const auto& info = GenState::parameterInfo (i);
        EXPECT_GE (store.get (i), info.outputMin);
        EXPECT_LE (store.get (i), info.outputMax);
    }
}
