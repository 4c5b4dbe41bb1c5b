#pragma once

#include "notifications/Config.h"
#include "notifications/Notification.h"

#include <juce_events/juce_events.h>

namespace ZelkAudio::PluginNotifications
{
    /** The per-notification flags (announced by the bubble, read, dismissed) in the cache file "filter". Nothing
        is kept in memory: every operation reads the file, every change replaces it. Message thread only. */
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
        /** Appends entry and tells the listeners. */
        Entry addEntry (const Entry& entry);
        /** The entry of n, appended (all flags false) when missing. */
        Entry getOrCreateEntry (const Notification& n);
        /** The entry of n, or one with an empty id and all flags false. Never writes. */
        Entry findEntry (const Notification& n) const;
        /** Stores the flags of the entry with entry's id (appending it when missing, which always notifies). */
        Entry updateEntry (const Entry& entry, bool notify);

        /** Adds l once and calls it at once with the current entries. */
        void addListener (Listener* l);
        void removeListener (Listener* l);

        /** The bytes of one "filter" record and the entry they read as. */
        static juce::MemoryBlock encodeEntry (const Entry& entry);
        static Entry decodeEntry (const juce::MemoryBlock& record);

        const Config config;
        const juce::File file;

    private:
        juce::ListenerList<Listener> listeners;
    };
}
