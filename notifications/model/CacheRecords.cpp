/*
 * Frames notifications for the "sync" cache file: each record is an 8-byte little-endian length
 * followed by the notification's JSON text in UTF-8. fitSyncFile trims a list so its framed size
 * stays within CacheFile::maxFileBytes, and joinRecords frames records into one block.
 * splitRecords and decodeSyncRecord turn a block back into notifications through
 * ServiceAnswer::readElement.
 */
#include "notifications/model/CacheRecords.h"
#include "notifications/model/CacheFile.h"
#include "notifications/model/SafeJson.h"
#include "notifications/model/ServiceAnswer.h"
#include "platform/OutsideText.h"

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        constexpr size_t lengthBytes = 8;
    }

    juce::MemoryBlock serialiseNotification (const Notification& notification)
    {
        const auto text = juce::JSON::toString (notification.json);
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    std::optional<Notification> decodeSyncRecord (const juce::MemoryBlock& record, const StopCheck& shouldStop)
    {
        // Checked before any conversion or parse, so the longest parse is bounded by
        // maxSyncRecordBytes.
        if (record.getSize() > maxSyncRecordBytes)
            return std::nullopt;

        const auto text = OutsideText::textFromUtf8 (record.getData(), record.getSize());

        if (! text)
            return std::nullopt;

        const auto parsed = parseShallowJson (*text, shouldStop);

        // Checked after the parse, so a stop asked for during it discards whatever the parser
        // returned.
        if (shouldStop && shouldStop())
            return std::nullopt;

        return ServiceAnswer::readElement (parsed);
    }

    juce::Array<Notification> fitSyncFile (juce::Array<Notification> notifications)
    {
        juce::Array<Notification> fitting;
        juce::int64 fileBytes = 0;

        for (auto& n : notifications)
        {
            const auto dataBytes = serialiseNotification (n).getSize();
            const auto recordBytes = (juce::int64) (lengthBytes + dataBytes);

            // A notification that does not fit is skipped, not the end: later, smaller ones can
            // still be kept, and the kept ones stay in list order.
            if (dataBytes > maxSyncRecordBytes || fileBytes + recordBytes > CacheFile::maxFileBytes)
                continue;

            fileBytes += recordBytes;
            fitting.add (std::move (n));
        }

        return fitting;
    }

    juce::Array<juce::MemoryBlock> splitRecords (const juce::MemoryBlock& fileBytes)
    {
        juce::Array<juce::MemoryBlock> records;
        const auto* bytes = static_cast<const juce::uint8*> (fileBytes.getData());
        const size_t size = fileBytes.getSize();
        size_t position = 0;

        // position stays at most size, so the subtraction never wraps. For example, a 20-byte
        // block whose first length is 5 yields bytes 8 to 12; then 7 bytes remain and the loop
        // ends.
        while (size - position >= lengthBytes)
        {
            juce::uint64 length = 0;
            for (size_t i = 0; i < lengthBytes; ++i)
                length |= (juce::uint64) bytes[position + i] << (8 * i);

            position += lengthBytes;

            // Compared with what is left, never added to the position first: a length near 2^64 would wrap.
            if (length > (juce::uint64) (size - position))
                break;

            records.add (juce::MemoryBlock (bytes + position, (size_t) length));
            position += (size_t) length;
        }

        return records;
    }

    juce::MemoryBlock joinRecords (const juce::Array<juce::MemoryBlock>& records)
    {
        juce::MemoryOutputStream out;

        for (auto& record : records)
        {
            out.writeInt64 ((juce::int64) record.getSize());
            out.write (record.getData(), record.getSize());
        }

        return out.getMemoryBlock();
    }
}
