#pragma once

#include <cstddef>

namespace hush::test
{
    /** Counts the heap calls (allocations, reallocations and frees, through operator new or the C functions)
        made on the calling thread while it lives. */
    class ScopedAllocationCounter
    {
    public:
        ScopedAllocationCounter();
        ~ScopedAllocationCounter();

        std::size_t count() const;

    private:
        std::size_t start;
    };
}
