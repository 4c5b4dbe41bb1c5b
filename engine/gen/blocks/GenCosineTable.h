// One full cycle of a cosine, read with linear interpolation by GenCycle.
#pragma once

#include <memory>

struct GenCosineTable
{
    static constexpr int wantedSize = 16384;

    std::unique_ptr<double[]> data;
    int size = 0;
    int channels = 0;

    // Returns false (after writing the diagnostic) when the memory cannot be had. A shorter table is never
    // accepted: the readers index all 16384 entries.
    bool build() noexcept;
};
