// Delay line with linear interpolation. Within a sample the kernel reads, then writes, then steps, so a
// delay of d samples returns the input of d samples ago and the shortest delay after the first sample is 1.
#pragma once

#include <memory>

struct GenDelayData
{
    int entryCount = 0;
    int channelCount = 0;
    double* memory = nullptr;
    double cursor = 0.0;
};

struct GenDelay
{
    static constexpr int size = 65536;
    static constexpr int wrap = size - 1;
    static constexpr double maxDelay = 44100.0;

    std::unique_ptr<GenDelayData> record;
    std::unique_ptr<double[]> storage;
    double* memory = nullptr;
    int reader = 0;
    int writer = 0;

    // Returns false (after writing the diagnostic) when the line cannot get its full memory.
    bool reset() noexcept;

    double read (double delay) const noexcept { return readFrom (memory, reader, reader != writer ? 1.0 : 0.0, delay); }

    // The read of a frame whose read position is 'at', with 'shortest' the least delay (1 once anything has
    // been written, 0 before).
    static double readFrom (const double* mem, int at, double shortest, double delay) noexcept
    {
        // Written so that a NaN delay falls to the shortest delay instead of reaching the index.
        double c = delay > shortest ? delay : shortest;
        c = c < maxDelay ? c : maxDelay;
        const double r = double (size + at) - c;
        const int i = int (r);   // r > 0, so this truncates
        const double a = mem[i & wrap];
        return a + (r - double (i)) * (mem[(i + 1) & wrap] - a);
    }

    void write (double x) noexcept
    {
        writer = reader;
        memory[writer] = x;
    }

    void advance() noexcept
    {
        if (++reader == size)
            reader = 0;
    }
};
