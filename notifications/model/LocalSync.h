#pragma once

#include "notifications/model/Config.h"
#include "notifications/model/Notification.h"

#include <juce_events/juce_events.h>

namespace ZelkAudio::PluginNotifications
{
    /** Keeps the cache file "sync" in step with the last list the manager received: on its own thread it compares
        the list handed over with the file and replaces the file only when they differ. Its listeners, on the
        message thread, are told the list handed over whenever it differs from the one they last received: another
        instance may have cached the same list meanwhile, and a list that cannot be cached is still shown. One per
        notification manager. */
    class LocalSync : private juce::Thread,
                      private juce::WaitableEvent
    {
    public:
        /** Told on the message thread with the list to show, once it differs from the one told before. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void notificationsSynced (const juce::Array<Notification>& notifications) = 0;
        };

        /** Creates the data folder and an empty "sync" file when missing, then starts the worker, which first
            clears stale temporary files of "sync" and "filter" (CacheFile::removeStaleTemporaries). */
        explicit LocalSync (const Config& config);
        /** Stops the worker and waits until it has ended by itself; it never outlives the object. */
        ~LocalSync() override;

        /** Hands a list over and wakes the worker (message thread). */
        void syncNotifications (const juce::Array<Notification>& notifications);

        /** Adds l once and calls it at once, on this thread, with the list the file holds; later hand-overs are
            compared with that list. */
        void addListener (Listener* l);
        void removeListener (Listener* l);

        /** The list the file holds, without records that are no notification (decodeSyncRecord); empty when the
            file cannot be read whole. */
        juce::Array<Notification> readSyncFile();
        /** Replaces the file with the list, less any notification that would make it too large to read
            (fitSyncFile), and returns the list read back. */
        juce::Array<Notification> writeSyncFile (const juce::Array<Notification>& notifications);

        /** Whether two lists hold the same notifications by id, ignoring order, each alike in its JSON text. */
        static bool listsMatch (const juce::Array<Notification>& a, const juce::Array<Notification>& b,
                                const std::function<bool()>& shouldStop = {});

        const Config config;

    private:
        void run() override;
        bool shouldStop() const;

        juce::CriticalSection pendingLock;
        juce::Array<Notification> pending;
        /** The list the listeners last received (under pendingLock). */
        juce::Array<Notification> told;
        juce::ListenerList<Listener> listeners;
        const juce::File file;

        JUCE_DECLARE_WEAK_REFERENCEABLE (LocalSync)
        juce::WeakReference<LocalSync> selfReference;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalSync)
    };
}
