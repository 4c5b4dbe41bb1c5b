#pragma once

#include "Snapshot.h"

#include <juce_core/juce_core.h>

namespace ZelkAudio::Oscilloscope
{
    /** One snapshot per ring position, parallel to the sample rings of the scope store. Stored as a tempo array and
        a flag array (5 bytes a position) rather than as an array of records, which padding would make 8. */
    class SnapshotRing
    {
    public:
        SnapshotRing() = default;

        /** Gives the ring size positions, all empty; reallocates only when the size changes. */
        void reset (int size);
        int size() const noexcept { return numPositions; }

        /** Stores one snapshot in count positions starting at start (which must lie within the ring). */
        void fill (int start, int count, const Snapshot& snapshot) noexcept;
        void set (int index, const Snapshot& snapshot) noexcept;
        Snapshot get (int index) const noexcept;
        bool isTrigger (int index) const noexcept { return (flags[index] & triggerFlag) != 0; }

        /** Bytes held for the positions. */
        size_t memoryUsage() const noexcept { return (size_t) numPositions * (sizeof (float) + sizeof (juce::uint8)); }

    private:
        enum : juce::uint8 { positionFlag = 1, playingFlag = 2, triggerFlag = 4 };

        static juce::uint8 flagsOf (const Snapshot& snapshot) noexcept;

        juce::HeapBlock<float> beatsPerSample;
        juce::HeapBlock<juce::uint8> flags;
        int numPositions = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotRing)
    };
}
