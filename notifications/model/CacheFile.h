#pragma once

#include "notifications/model/Notification.h"
#include "notifications/model/SafeJson.h"

#include <juce_core/juce_core.h>

#include <optional>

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

        /** Creates the file empty when nothing stands at its path; never through a link (juce::File::create
            follows one and would create the file wherever a dangling link named like a cache file points).
            Returns whether it made the file. */
        static bool createEmpty (const juce::File& file);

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

    /** The bytes of one "sync" record: the notification's JSON text in UTF-8, as juce::JSON::toString writes it. */
    juce::MemoryBlock serialiseNotification (const Notification& notification);

    /** The longest "sync" record read or written. What the answer keeps of a notification takes at most about
        680 KB once written (a picture text of 512 KiB, and texts clipped to their lengths at twelve bytes per
        character at worst); a longer record was not written by this client. Its bound also bounds the one step
        of decoding that cannot stop on request (JUCE's parser), to a few tens of milliseconds. */
    constexpr size_t maxSyncRecordBytes = 1024 * 1024;

    /** Reads a "sync" record back through the same gate as the service's answer (ServiceAnswer::readElement):
        nothing when the record is longer than maxSyncRecordBytes, the text is not JSON, nests too deep or is no
        notification the answer would have kept, or when shouldStop said true. */
    std::optional<Notification> decodeSyncRecord (const juce::MemoryBlock& record, const StopCheck& shouldStop = {});

    /** The notifications of the list, in order, without each one whose record would be longer than
        maxSyncRecordBytes or make the "sync" file larger than the cache reader takes (CacheFile::maxFileBytes):
        what is written always reads back. JUCE's writer spends six bytes on a control character and twelve on one
        beyond U+FFFF, so a 1 MiB answer can need more than 6 MB. */
    juce::Array<Notification> fitSyncFile (juce::Array<Notification> notifications);

    /** The records of a cache file: each an 8-byte little-endian length and that many bytes. Reading stops at a
        tail shorter than a length, and a record claiming more bytes than remain is dropped: nothing outside the
        block is read and every record is a whole one. */
    juce::Array<juce::MemoryBlock> splitRecords (const juce::MemoryBlock& fileBytes);

    /** The inverse of splitRecords: each record framed by its length, in order. */
    juce::MemoryBlock joinRecords (const juce::Array<juce::MemoryBlock>& records);
}
