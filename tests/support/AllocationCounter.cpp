#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Replacing the global allocation functions lets a test see every heap allocation the code under test makes. The
// count is per thread, so allocations by JUCE's own threads do not disturb it.
namespace
{
    thread_local std::size_t allocations = 0;
    thread_local int counting = 0;

    void* allocate (std::size_t size)
    {
        if (counting > 0)
            ++allocations;

        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting > 0)
            ++allocations;

        const auto a = static_cast<std::size_t> (alignment);
        if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace hush::test
{
    ScopedAllocationCounter::ScopedAllocationCounter() : start (allocations) { ++counting; }
    ScopedAllocationCounter::~ScopedAllocationCounter() { --counting; }
    std::size_t ScopedAllocationCounter::count() const { return allocations - start; }
}
