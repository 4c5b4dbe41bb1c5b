// The kernel's diagnostics and its one way of allocating, with a seam that makes allocations fail for tests.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

// The only texts the kernel ever writes (each followed by a line break, to stderr). There is no fallback to
// smaller sizes, so a size mismatch cannot arise and needs no text of its own.
namespace GenDiagnostics
{
    constexpr const char* outOfMemory = "out of memory";
    constexpr const char* failedToAcquireData = "failed to acquire data";
    constexpr const char* allocatingDataOutOfMemory = "allocating [data]: out of memory";

    void write (const char* text) noexcept;
}

enum class GenAllocation
{
    state,         // the GenState object itself
    cosineTable,
    delayRecord,   // the data record of a delay line
    delayMemory,   // the sample memory of a delay line
    paramRecords,
    count
};

// Test seam: makes the n-th following allocation of a kind fail, as if the system were out of memory.
// Creation reports the failure and gives up; nothing here is used by the audio thread.
struct GenAllocationFaults
{
    static void inject (GenAllocation kind, int occurrence = 1) noexcept;
    static void clear() noexcept;
    static bool shouldFail (GenAllocation kind) noexcept;   // consumes one occurrence
};

template <typename T>
std::unique_ptr<T[]> genAllocateArray (GenAllocation kind, std::size_t count) noexcept
{
    if (GenAllocationFaults::shouldFail (kind))
        return nullptr;
    return std::unique_ptr<T[]> (new (std::nothrow) T[count]());
}
