/*
 * Stores and reads back transport snapshots, packed into a tempo array and a flag-byte array that
 * share one index per ring position. reset must run first: fill, set and get only assert that
 * their positions lie inside the current size. flagsOf packs the three booleans into bits 1, 2 and
 * 4, and get unpacks them in that same order.
 */
#include "SnapshotRing.h"

namespace ZelkAudio::Oscilloscope
{
    void SnapshotRing::reset (int size)
    {
        // A negative size becomes 0, which leaves an empty ring rather than a failed allocation.
        size = juce::jmax (0, size);

        if (size != numPositions)
        {
            beatsPerSample.free();
            flags.free();
            beatsPerSample.allocate ((size_t) size, false);
            flags.allocate ((size_t) size, false);
            numPositions = size;
        }

        // The ring is cleared even when the size is unchanged, so reset always leaves every
        // position empty.
        std::fill_n (beatsPerSample.get(), (size_t) size, 0.0f);
        std::fill_n (flags.get(), (size_t) size, juce::uint8 (0));
    }

    juce::uint8 SnapshotRing::flagsOf (const Snapshot& snapshot) noexcept
    {
        // For example, a snapshot with a position and a trigger but not playing packs to 1 | 4 =
        // 5.
        return (juce::uint8) ((snapshot.hasPosition ? positionFlag : 0)
                            | (snapshot.isPlaying ? playingFlag : 0)
                            | (snapshot.isTrigger ? triggerFlag : 0));
    }

    void SnapshotRing::fill (int start, int count, const Snapshot& snapshot) noexcept
    {
        jassert (start >= 0 && count >= 0 && start + count <= numPositions);
        std::fill_n (beatsPerSample.get() + start, (size_t) count, snapshot.beatsPerSample);
        std::fill_n (flags.get() + start, (size_t) count, flagsOf (snapshot));
    }

    void SnapshotRing::set (int index, const Snapshot& snapshot) noexcept
    {
        jassert (juce::isPositiveAndBelow (index, numPositions));
        beatsPerSample[index] = snapshot.beatsPerSample;
        flags[index] = flagsOf (snapshot);
    }

    Snapshot SnapshotRing::get (int index) const noexcept
    {
        jassert (juce::isPositiveAndBelow (index, numPositions));
        const auto f = flags[index];
        return { (f & positionFlag) != 0, (f & playingFlag) != 0, (f & triggerFlag) != 0, beatsPerSample[index] };
    }
}
