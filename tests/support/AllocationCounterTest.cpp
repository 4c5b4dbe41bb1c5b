// The counter behind the "no allocation on the audio thread" tests must see every way code reaches the heap.
#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
    struct HeapUse
    {
        const char* name;
        std::function<void()> use;
    };

    // Kept in volatile storage so that the compiler cannot pair a malloc with its free and drop both.
    void* volatile sink = nullptr;
}

TEST (AllocationCounter, CountsEveryWayOfReachingTheHeap)
{
    const HeapUse uses[] = {
        { "operator new", [] { auto p = std::make_unique<int> (1); sink = p.get(); } },
        { "JUCE AudioBuffer", [] { juce::AudioBuffer<float> b (2, 4096); sink = b.getWritePointer (0); } },
        { "grown JUCE Array", [] { juce::Array<int> a; for (int i = 0; i < 100; ++i) a.add (i); sink = a.data(); } },
        { "JUCE MemoryBlock", [] { juce::MemoryBlock m (1000); sink = m.getData(); } },
        { "malloc", [] { sink = std::malloc (64); } },
        { "calloc", [] { sink = std::calloc (8, 8); } },
        { "aligned_alloc", [] { sink = std::aligned_alloc (64, 128); } },
        { "posix_memalign", [] { void* p = nullptr; if (posix_memalign (&p, 64, 128) == 0) sink = p; } },
    };

    for (const auto& u : uses)
    {
        SCOPED_TRACE (u.name);
        hush::test::ScopedAllocationCounter counter;
        u.use();
        EXPECT_GT (counter.count(), 0u);
    }

    // realloc and free on their own, each given a block allocated before counting began.
    sink = std::malloc (16);
    {
        hush::test::ScopedAllocationCounter counter;
        sink = std::realloc (sink, 4096);
        EXPECT_GT (counter.count(), 0u) << "realloc";
    }
    {
        hush::test::ScopedAllocationCounter counter;
        std::free (sink);
        EXPECT_EQ (counter.count(), 1u) << "free";
    }
    sink = nullptr;

    // And nothing is counted where nothing reaches the heap.
    hush::test::ScopedAllocationCounter counter;
    float onStack[64] = {};
    sink = onStack;
    std::free (nullptr);
    EXPECT_EQ (counter.count(), 0u);
}
