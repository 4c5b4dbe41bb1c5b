#pragma once

#include <cstddef>

namespace hush::test
{
    /** Counts heap allocations made on the calling thread while it lives. */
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
