#pragma once

#include "notifications/model/Config.h"
#include "notifications/model/Notification.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>
#include <unordered_map>

namespace ZelkAudio::PluginNotifications
{
    /** The per-notification flags (announced by the bubble, read, dismissed) in the cache file "filter". Nothing
        is kept in memory: every operation reads the file. The file is shared by every instance of the product in
        every process, so a change re-reads it under a lock all of them honour and applies only itself to what it
        finds (FolderLock), or unlocked where the lock cannot be had. A change that could not be written changed
        nothing and tells nobody. Message thread only. */
    class LocalFilter
    {
    public:
        /** The flags of one notification. */
        struct Entry
        {
            juce::String id;
            bool bubbleShown = false;
            bool read = false;
            bool dismissed = false;
        };

        /** Told after the flags changed, with the entries as they now are. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void filterChanged (const juce::Array<Entry>& entries) = 0;
        };

        /** Creates the data folder and an empty "filter" file when missing. */
        explicit LocalFilter (const Config& config);

        /** All entries in file order; none when the file is missing, empty, a folder or damaged beyond its last
            whole record. */
        juce::Array<Entry> readEntries() const;
        /** Replaces the file with exactly these entries; returns them as read back. */
        juce::Array<Entry> writeEntries (const juce::Array<Entry>& entries);
        /** Appends entry and, once it is written, tells the listeners. */
        Entry addEntry (const Entry& entry);
        /** The entry of n, appended (all flags false) when missing; the listeners are told when one was. */
        Entry getOrCreateEntry (const Notification& n);
        /** The entry of n, or one with an empty id and all flags false. Never writes. */
        Entry findEntry (const Notification& n) const;
        /** The flags of each id from one read of the file: the first entry of an id is the one that counts, as
            for findEntry. For views that look up a whole list. */
        std::unordered_map<juce::String, Entry> entriesById() const;
        /** Entry of n in such a map, or the not-found entry, as findEntry gives it. */
        static Entry lookUp (const std::unordered_map<juce::String, Entry>& entries, const Notification& n);
        /** Stores the flags of the entry with entry's id, appending it when missing. Once written, tells the
            listeners when notify is set or the entry was new. */
        Entry updateEntry (const Entry& entry, bool notify);
        /** Changes the flags of each of these notifications (creating missing entries) in one write, and tells
            the listeners once when notify is set; a list of any length rebuilds the views once. */
        void changeEntries (const juce::Array<Notification>& notifications, const std::function<void (Entry&)>& change,
                            bool notify);

        /** The most entries the file keeps. Entries of notifications that are not listed are dropped only past
            this many, oldest first: other instances may list notifications this one does not know. */
        static constexpr int maxEntries = 1000;

        /** Makes sure every listed id has an entry, appending all-false ones in list order, and drops unlisted
            entries beyond maxEntries. Tells nobody (the caller is working out what to show from the result). Returns
            the entries as they now are, or as read when nothing could be written. */
        juce::Array<Entry> keepEntriesFor (const juce::StringArray& listedIds);

        /** Adds l once and calls it at once with the current entries. */
        void addListener (Listener* l);
        void removeListener (Listener* l);

        /** The bytes of one "filter" record and the entry they read as. */
        static juce::MemoryBlock encodeEntry (const Entry& entry);
        static Entry decodeEntry (const juce::MemoryBlock& record);

        const Config config;
        const juce::File file;

    private:
        /** Applies change to the entries the file holds now, under the lock shared with other processes when it
            can be had, and writes them when change says it altered them. The entries afterwards, or nothing when
            they could not be written. */
        std::optional<juce::Array<Entry>> modify (const std::function<bool (juce::Array<Entry>&)>& change);
        void tell (const juce::Array<Entry>& entries);

        juce::ListenerList<Listener> listeners;
    };
}
