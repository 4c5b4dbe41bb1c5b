#pragma once

#include <juce_core/juce_core.h>

namespace ZelkAudio::PluginNotifications
{
    /** Whole-file reads and writes of the two cache files. Every open editor has its own workers, so the files
        are guarded by one lock per file for the whole process, and a write goes to a temporary file that is then
        renamed over the old one: a reader, another plug-in process or a crash never sees a torn file. */
    struct CacheFile
    {
        /** Larger files are not read (nor allocated for): the cache holds a few notifications. */
        static constexpr juce::int64 maxFileBytes = 4 * 1024 * 1024;

        /** A temporary file of a cache file left unchanged this long belongs to no writer at work: a write takes
            milliseconds, and a writer whose temporary file vanished merely fails to rename it. */
        static constexpr int staleTemporarySeconds = 10 * 60;

        /** The process-wide lock of the file at this path. */
        static juce::CriticalSection& lockFor (const juce::File& file);

        /** All bytes of the file, or an empty block when it is missing, not a regular file (a folder, or a FIFO,
            which is opened without waiting for a writer), larger than maxFileBytes or could not be read to the
            end. */
        static juce::MemoryBlock read (const juce::File& file);

        /** Replaces the file with exactly these bytes in one step. Nothing is written when a folder stands at
            the path or the temporary file cannot be written; returns whether the file was replaced. Stale
            temporary files of this file go first (removeStaleTemporaries). */
        static bool write (const juce::File& file, const juce::MemoryBlock& bytes);

        /** Removes the temporary files that writers of this file killed mid-write left beside it (named as
            write names them: the file's name, "_temp" and a hexadecimal number), when they are regular files
            whose last change lies more than staleTemporarySeconds away from now, either way (a clock set back
            leaves them in the future). Names on disk are compared as bytes and never become text. */
        static void removeStaleTemporaries (const juce::File& file);
    };
}
