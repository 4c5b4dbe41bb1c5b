/*
 * Keeps each notification's bubble, read and dismissed flags as records in the "filter" file. An
 * Entry is encoded as its UTF-8 id with a closing zero byte followed by three flag bytes, framed
 * by joinRecords and splitRecords, and stored through CacheFile. Every call reads the whole file
 * again, and every change rewrites all entries before telling the listeners.
 */
#include "notifications/LocalFilter.h"
#include "notifications/CacheFile.h"
#include "notifications/CacheRecords.h"
#include "platform/OutsideText.h"

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        juce::String idOf (const Notification& n)
        {
            // The first of notificationKeys is the field taken as the notification's id.
            return n.get (notificationKeys[0]);
        }

        int indexOf (const juce::Array<LocalFilter::Entry>& entries, const juce::String& id)
        {
            // Returns the first match, or -1; later duplicates of an id are never seen.
            for (int i = 0; i < entries.size(); ++i)
                if (entries.getReference (i).id == id)
                    return i;

            return -1;
        }
    }

    LocalFilter::LocalFilter (const Config& c)
        : config (c), file (c.dataFolder.getFullPathName().isEmpty() ? juce::File() : c.dataFolder.getChildFile ("filter"))
    {
        // With no data folder, file is the default File, so reads find nothing and writes fail.
        if (file == juce::File())
            return;

        if (! config.dataFolder.exists())
            config.dataFolder.createDirectory();

        if (! file.existsAsFile())
            file.create();
    }

    juce::MemoryBlock LocalFilter::encodeEntry (const Entry& entry)
    {
        juce::MemoryOutputStream out;
        // writeString writes the id's UTF-8 bytes followed by a zero byte, which decodeEntry uses
        // to find where the id ends.
        out.writeString (entry.id);
        out.writeByte (entry.bubbleShown ? 1 : 0);
        out.writeByte (entry.read ? 1 : 0);
        out.writeByte (entry.dismissed ? 1 : 0);
        return out.getMemoryBlock();
    }

    LocalFilter::Entry LocalFilter::decodeEntry (const juce::MemoryBlock& record)
    {
        const auto* bytes = static_cast<const char*> (record.getData());
        const auto size = record.getSize();

        size_t idEnd = 0;
        // The id ends at the first zero byte, or at the end of a record that has none.
        while (idEnd < size && bytes[idEnd] != 0)
            ++idEnd;

        Entry entry;
        // An id that is not UTF-8 matches no notification; it reads as empty.
        entry.id = OutsideText::textFromUtf8 (bytes, idEnd).value_or (juce::String());

        // A flag byte past the end reads as false. For example, for the bytes "abc",0,1,0, idEnd
        // is 3, bubbleShown is true, read is false and dismissed is false.
        auto flag = [&] (size_t offset) { return idEnd + offset < size && bytes[idEnd + offset] != 0; };
        entry.bubbleShown = flag (1);
        entry.read = flag (2);
        entry.dismissed = flag (3);
        return entry;
    }

    juce::Array<LocalFilter::Entry> LocalFilter::readEntries() const
    {
        juce::Array<Entry> entries;

        // A missing, unreadable or oversized file gives no records and so no entries.
        for (auto& record : splitRecords (CacheFile::read (file)))
            entries.add (decodeEntry (record));

        return entries;
    }

    juce::Array<LocalFilter::Entry> LocalFilter::writeEntries (const juce::Array<Entry>& entries)
    {
        juce::Array<juce::MemoryBlock> records;

        for (auto& entry : entries)
            records.add (encodeEntry (entry));

        CacheFile::write (file, joinRecords (records));
        // Reading back means a failed write returns the entries still on disk.
        return readEntries();
    }

    LocalFilter::Entry LocalFilter::addEntry (const Entry& entry)
    {
        auto entries = readEntries();
        // Appended without checking for an existing entry with the same id.
        entries.add (entry);
        writeEntries (entries);
        // Listeners get the list that was meant to be written, not the one read back.
        listeners.call ([&] (Listener& l) { l.filterChanged (entries); });
        return entry;
    }

    LocalFilter::Entry LocalFilter::getOrCreateEntry (const Notification& n)
    {
        const auto entries = readEntries();
        const auto index = indexOf (entries, idOf (n));

        // An existing entry is returned without any write.
        if (index >= 0)
            return entries[index];

        // A new entry with all flags false is written, and listeners are told.
        return addEntry ({ idOf (n), false, false, false });
    }

    LocalFilter::Entry LocalFilter::findEntry (const Notification& n) const
    {
        const auto entries = readEntries();
        const auto index = indexOf (entries, idOf (n));
        return index >= 0 ? entries[index] : Entry {};
    }

    LocalFilter::Entry LocalFilter::updateEntry (const Entry& entry, bool notify)
    {
        auto entries = readEntries();
        const auto index = indexOf (entries, entry.id);

        // A missing id goes through addEntry, which notifies even when notify is false.
        if (index < 0)
            return addEntry (entry);

        entries.getReference (index) = entry;
        const auto stored = writeEntries (entries);

        // Listeners get the entries as they were read back after the write.
        if (notify)
            listeners.call ([&] (Listener& l) { l.filterChanged (stored); });

        // Returns the argument rather than the stored copy.
        return entry;
    }

    void LocalFilter::addListener (Listener* l)
    {
        if (l == nullptr)
            return;

        // A listener already in the list is not added twice, but it is still called below.
        listeners.add (l);
        const auto entries = readEntries();
        // The new listener hears the current entries at once, without waiting for a change.
        l->filterChanged (entries);
    }

    void LocalFilter::removeListener (Listener* l)
    {
        listeners.remove (l);
    }
}
