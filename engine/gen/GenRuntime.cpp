/*
 * Shared runtime pieces for the kernel: a noise state, a diagnostic writer, fault injection per
 * allocation kind, and the setup of a cosine table and a delay line. The fault counters are
 * process-wide atomics, so an injected fault hits whichever caller reaches that occurrence first.
 */
#include "GenRuntime.h"

#include <cstdio>

std::atomic<std::uint64_t> GenNoise::state { GenNoise::seedAtLoad };

void GenDiagnostics::write (const char* text) noexcept
{
    std::fputs (text, stderr);
    std::fputc ('\n', stderr);
    // Flushed at once so that each line appears as soon as it is written.
    std::fflush (stderr);
}

//==============================================================================

namespace
{
    std::atomic<int> pendingFaults[int (GenAllocation::count)] {};
}

void GenAllocationFaults::inject (GenAllocation kind, int occurrence) noexcept
{
    pendingFaults[int (kind)].store (occurrence, std::memory_order_relaxed);
}

void GenAllocationFaults::clear() noexcept
{
    for (auto& f : pendingFaults)
        f.store (0, std::memory_order_relaxed);
}

bool GenAllocationFaults::shouldFail (GenAllocation kind) noexcept
{
    auto& pending = pendingFaults[int (kind)];
    // Counts down by one per call while positive, and only the call that takes it from 1 to 0
    // fails: after inject(kind, 3), the third call fails and later calls succeed. A lost
    // compare-exchange reloads n and retries.
    int n = pending.load (std::memory_order_relaxed);
    while (n > 0)
        if (pending.compare_exchange_weak (n, n - 1, std::memory_order_relaxed))
            return n == 1;
    return false;
}

//==============================================================================

bool GenCosineTable::build() noexcept
{
    data = genAllocateArray<double> (GenAllocation::cosineTable, std::size_t (wantedSize));
    if (data == nullptr)
    {
        GenDiagnostics::write (GenDiagnostics::outOfMemory);
        size = 0;
        channels = 0;
        return false;
    }

    size = wantedSize;
    channels = 1;
    const double pi = 3.141592653589793;
    for (int i = 0; i < size; ++i)
    {
        const double di = double (i);
        // Spans one full period, 2πi/size: with size 4, the entries are cos 0, cos π/2, cos π and
        // cos 3π/2, giving 1, about 0, -1 and about 0.
        data[i] = std::cos ((di * pi + di * pi) / double (size));
    }
    return true;
}

//==============================================================================

bool GenDelay::reset() noexcept
{
    // Releases the old memory first, so a failed reset leaves memory and record null rather than
    // pointing at freed storage.
    memory = nullptr;
    storage.reset();
    record.reset();

    if (! GenAllocationFaults::shouldFail (GenAllocation::delayRecord))
        record.reset (new (std::nothrow) GenDelayData());

    if (record == nullptr)
    {
        GenDiagnostics::write (GenDiagnostics::failedToAcquireData);
        return false;
    }

    storage = genAllocateArray<double> (GenAllocation::delayMemory, std::size_t (size));
    if (storage == nullptr)
    {
        // A shorter memory would be written past its end by the kernel, so there is no fallback size.
        GenDiagnostics::write (GenDiagnostics::allocatingDataOutOfMemory);
        // Drops the record as well, so a reset either succeeds fully or leaves nothing allocated.
        record.reset();
        return false;
    }

    record->entryCount = size;
    record->channelCount = 1;
    record->memory = storage.get();
    record->cursor = 0.0;

    memory = record->memory;
    // With the cursor at 0, the writer and reader both start at entry 0.
    writer = int (record->cursor);
    reader = writer;
    return true;
}
