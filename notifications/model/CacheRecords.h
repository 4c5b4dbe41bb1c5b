#pragma once

#include "notifications/model/Notification.h"
#include "notifications/model/SafeJson.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace ZelkAudio::PluginNotifications
{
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
