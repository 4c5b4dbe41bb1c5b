#pragma once

#include "notifications/Notification.h"

#include <juce_core/juce_core.h>

namespace ZelkAudio::PluginNotifications
{
    /** The bytes of one "sync" record: the notification's JSON text in UTF-8, as juce::JSON::toString writes it. */
    juce::MemoryBlock serialiseNotification (const Notification& notification);

    /** Reads a "sync" record back. Text that is not JSON, or nests too deep, gives a notification without fields. */
    Notification decodeSyncRecord (const juce::MemoryBlock& record);

    /** The records of a cache file: each an 8-byte little-endian length and that many bytes. Reading stops at a
        tail shorter than a length, and a record claiming more bytes than remain is dropped: nothing outside the
        block is read and every record is a whole one. */
    juce::Array<juce::MemoryBlock> splitRecords (const juce::MemoryBlock& fileBytes);

    /** The inverse of splitRecords: each record framed by its length, in order. */
    juce::MemoryBlock joinRecords (const juce::Array<juce::MemoryBlock>& records);
}
