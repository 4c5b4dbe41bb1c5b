/*
 * Keeps the per-notification flags as records in the "filter" file and re-reads the file for every
 * operation. Every change goes through modify: it takes this process's lock for the file, then the
 * folder lock, re-reads the entries, lets a callback change them, and writes the whole file back
 * only when the callback reports a change. The public operations are such callbacks: they look
 * entries up by id with a linear scan, append missing ones, and then tell the listeners the
 * entries as written. A record is the id's UTF-8 bytes ending in a zero byte, followed by one byte
 * for each of the three flags.
 */
#include "notifications/model/LocalFilter.h"
#include "notifications/model/CacheFile.h"
#include "notifications/model/FolderLock.h"
#include "notifications/model/SafeJson.h"
#include "platform/OutsideText.h"

#include <unordered_set>

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        juce::String idOf (const Notification& n)
        {
            return n.get (notificationKeys[0]);
        }

        // The first entry with the id wins, so among duplicate ids only the first is ever read or
        // changed. Returns -1 when there is none.
        int indexOf (const juce::Array<LocalFilter::Entry>& entries, const juce::String& id)
        {
            for (int i = 0; i < entries.size(); ++i)
                if (entries.getReference (i).id == id)
                    return i;

            return -1;
        }
    }

    // An empty data folder path leaves file as the default File; modify then returns nothing at
    // once and nothing is written.
    LocalFilter::LocalFilter (const Config& c)
        : config (c), file (c.dataFolder.getFullPathName().isEmpty() ? juce::File() : c.dataFolder.getChildFile ("filter"))
    {
        if (file == juce::File())
            return;

        if (! config.dataFolder.exists())
            config.dataFolder.createDirectory();

        CacheFile::createEmpty (file);
    }

    juce::MemoryBlock LocalFilter::encodeEntry (const Entry& entry)
    {
        juce::MemoryOutputStream out;
        out.writeString (entry.id);
        out.writeByte (entry.bubbleShown ? 1 : 0);
        out.writeByte (entry.read ? 1 : 0);
        out.writeByte (entry.dismissed ? 1 : 0);
        return out.getMemoryBlock();
    }

    // The id runs up to the first zero byte, and each flag sits at a fixed offset after it. A
    // missing byte reads as false, so a short record still decodes. For example, the bytes
    // 'a','b',0,1,0,1 give id "ab", bubbleShown true, read false and dismissed true.
    LocalFilter::Entry LocalFilter::decodeEntry (const juce::MemoryBlock& record)
    {
        const auto* bytes = static_cast<const char*> (record.getData());
        const auto size = record.getSize();

        size_t idEnd = 0;
        while (idEnd < size && bytes[idEnd] != 0)
            ++idEnd;

        Entry entry;
        // An id that is not UTF-8 matches no notification; it reads as empty.
        entry.id = OutsideText::textFromUtf8 (bytes, idEnd).value_or (juce::String());

        auto flag = [&] (size_t offset) { return idEnd + offset < size && bytes[idEnd + offset] != 0; };
        entry.bubbleShown = flag (1);
        entry.read = flag (2);
        entry.dismissed = flag (3);
        return entry;
    }

    juce::Array<LocalFilter::Entry> LocalFilter::readEntries() const
    {
        juce::Array<Entry> entries;

        for (auto& record : splitRecords (CacheFile::read (file)))
            entries.add (decodeEntry (record));

        return entries;
    }

    std::optional<juce::Array<LocalFilter::Entry>> LocalFilter::modify (const std::function<bool (juce::Array<Entry>&)>& change)
    {
        if (file == juce::File())
            return std::nullopt;

        // This process's instances first: two holders of the folder lock in one process exclude each other too.
        const juce::ScopedLock processLock (CacheFile::lockFor (file));

        // A folder removed while the editor is open comes back, as it would for the file alone.
        if (! config.dataFolder.isDirectory())
            config.dataFolder.createDirectory();

        // Where nobody can lock (a file system without locks) or a holder hangs past the wait, the change is
        // written unlocked, as it would be with no other instance about: a click that does nothing is worse than
        // the rare race with another instance's write.
        const FolderLock folderLock (config.dataFolder);

        // Re-reading under the locks makes the change apply to whatever other instances have
        // written since. When change reports nothing, the write is skipped and the entries are
        // returned as read.
        auto entries = readEntries();

        if (! change (entries))
            return entries;

        juce::Array<juce::MemoryBlock> records;

        for (auto& entry : entries)
            records.add (encodeEntry (entry));

        // A failed write returns nothing, so no caller tells its listeners.
        if (! CacheFile::write (file, joinRecords (records)))
            return std::nullopt;

        return entries;
    }

    void LocalFilter::tell (const juce::Array<Entry>& entries)
    {
        listeners.call ([&] (Listener& l) { l.filterChanged (entries); });
    }

    // The result of modify is not used. The file is read again, so after a failed write this
    // returns whatever the file still holds.
    juce::Array<LocalFilter::Entry> LocalFilter::writeEntries (const juce::Array<Entry>& entries)
    {
        modify ([&] (juce::Array<Entry>& stored)
        {
            stored = entries;
            return true;
        });

        return readEntries();
    }

    // Appends without looking for an existing id, so a duplicate can follow, and lookups take the
    // first entry of an id. The given entry is returned whether or not it was written.
    LocalFilter::Entry LocalFilter::addEntry (const Entry& entry)
    {
        const auto stored = modify ([&] (juce::Array<Entry>& entries)
        {
            entries.add (entry);
            return true;
        });

        if (stored.has_value())
            tell (*stored);

        return entry;
    }

    LocalFilter::Entry LocalFilter::getOrCreateEntry (const Notification& n)
    {
        const auto id = idOf (n);
        const auto existing = findEntry (n);

        // An empty id never counts as found, because findEntry's not-found entry also has an empty
        // id. Such an id goes on to modify, which finds or appends it.
        if (existing.id == id && id.isNotEmpty())
            return existing;

        Entry result { id, false, false, false };
        bool created = false;

        // Another instance may have created it since the read above.
        const auto stored = modify ([&] (juce::Array<Entry>& entries)
        {
            const auto index = indexOf (entries, id);

            if (index >= 0)
            {
                result = entries.getReference (index);
                // Returning false leaves the file untouched and created false, so nobody is told.
                return false;
            }

            entries.add (result);
            created = true;
            return true;
        });

        if (stored.has_value() && created)
            tell (*stored);

        return result;
    }

    LocalFilter::Entry LocalFilter::findEntry (const Notification& n) const
    {
        const auto entries = readEntries();
        const auto index = indexOf (entries, idOf (n));
        return index >= 0 ? entries[index] : Entry {};
    }

    std::unordered_map<juce::String, LocalFilter::Entry> LocalFilter::entriesById() const
    {
        std::unordered_map<juce::String, Entry> byId;

        for (auto& entry : readEntries())
            byId.emplace (entry.id, entry);

        return byId;
    }

    LocalFilter::Entry LocalFilter::lookUp (const std::unordered_map<juce::String, Entry>& entries, const Notification& n)
    {
        const auto found = entries.find (idOf (n));
        return found != entries.end() ? found->second : Entry {};
    }

    // Replaces the first entry with the id whole, so every flag takes entry's value. Listeners
    // hear of a new entry even when notify is false.
    LocalFilter::Entry LocalFilter::updateEntry (const Entry& entry, bool notify)
    {
        bool created = false;

        const auto stored = modify ([&] (juce::Array<Entry>& entries)
        {
            const auto index = indexOf (entries, entry.id);

            if (index >= 0)
            {
                entries.getReference (index) = entry;
            }
            else
            {
                entries.add (entry);
                created = true;
            }

            return true;
        });

        if (stored.has_value() && (notify || created))
            tell (*stored);

        return entry;
    }

    // An entry appended for one notification is found by later ones in the same list, so a
    // notification listed twice gets change twice on the same entry.
    void LocalFilter::changeEntries (const juce::Array<Notification>& notifications,
                                     const std::function<void (Entry&)>& change, bool notify)
    {
        const auto stored = modify ([&] (juce::Array<Entry>& entries)
        {
            for (auto& n : notifications)
            {
                const auto id = idOf (n);
                auto index = indexOf (entries, id);

                if (index < 0)
                {
                    entries.add ({ id, false, false, false });
                    index = entries.size() - 1;
                }

                change (entries.getReference (index));
            }

            return true;
        });

        if (stored.has_value() && notify)
            tell (*stored);
    }

    juce::Array<LocalFilter::Entry> LocalFilter::keepEntriesFor (const juce::StringArray& listedIds)
    {
        const std::unordered_set<juce::String> listed (listedIds.begin(), listedIds.end());

        auto complete = [&] (juce::Array<Entry>& entries)
        {
            std::unordered_set<juce::String> present;

            for (auto& entry : entries)
                present.insert (entry.id);

            bool changed = false;

            for (auto& id : listedIds)
            {
                if (present.insert (id).second)
                {
                    entries.add ({ id, false, false, false });
                    changed = true;
                }
            }

            // Past the bound the oldest unlisted entries go; file order is the order they were made in.
            auto excess = entries.size() - maxEntries;

            if (excess > 0)
            {
                juce::Array<Entry> kept;

                for (auto& entry : entries)
                {
                    // Listed entries are never dropped, so more than maxEntries listed ids leave
                    // more than maxEntries entries. With 1003 entries of which the first two are
                    // listed, excess is 3: the third to fifth entries go and 1000 remain.
                    if (excess > 0 && listed.count (entry.id) == 0)
                        --excess;
                    else
                        kept.add (entry);
                }

                changed = changed || kept.size() != entries.size();
                entries.swapWith (kept);
            }

            return changed;
        };

        // Most passes find every entry there already: one read, no lock, no write.
        auto entries = readEntries();

        // The unlocked pass only decides whether to write. modify then runs complete again on a
        // fresh read, so entries other instances added in between are kept.
        if (! complete (entries))
            return entries;

        if (auto stored = modify (complete))
            return *stored;

        return readEntries();
    }

    void LocalFilter::addListener (Listener* l)
    {
        if (l == nullptr)
            return;

        // Only the listener just added is called here; the others hear of nothing.
        listeners.add (l);
        const auto entries = readEntries();
        l->filterChanged (entries);
    }

    void LocalFilter::removeListener (Listener* l)
    {
        listeners.remove (l);
    }
}
