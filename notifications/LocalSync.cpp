/*
 * Keeps a file named sync in the configured data folder in step with the latest notification list,
 * on a low-priority worker thread. syncNotifications stores the list under pendingLock and signals
 * the auto-resetting event. run then wakes, copies pending and reads the stored records. It
 * rewrites the file only when the two lists differ, then posts the read-back list to listeners on
 * the message thread. Several calls made before the worker wakes collapse into one pass over the
 * last list. File access and the pending list share pendingLock, and shouldStop lets long reads
 * and writes give up once the worker is asked to exit.
 */
#include "notifications/LocalSync.h"
#include "notifications/CacheFile.h"
#include "notifications/CacheRecords.h"

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        // A notification's id is its value under the first of notificationKeys, and lists are
        // matched by it.
        juce::String idOf (const Notification& n)
        {
            return n.get (notificationKeys[0]);
        }

        // One pass of the comparison: every notification of from has its first namesake in to, serialised alike.
        bool allFoundAlike (const juce::Array<Notification>& from, const juce::Array<Notification>& to,
                            const std::function<bool()>& shouldStop)
        {
            for (auto& a : from)
            {
                if (shouldStop && shouldStop())
                    return false;

                const Notification* match = nullptr;

                for (auto& b : to)
                {
                    if (idOf (b) == idOf (a))
                    {
                        match = &b;
                        break;
                    }
                }

                // A missing id or a differing serialisation ends the pass at once. Comparing the
                // serialised bytes checks every field, not just the id.
                if (match == nullptr || serialiseNotification (*match) != serialiseNotification (a))
                    return false;
            }

            return true;
        }
    }

    LocalSync::LocalSync (const Config& c)
        : juce::Thread ("ZelkPNServiceLocalSyncWorker"),
          juce::WaitableEvent (false),
          config (c),
          file (c.dataFolder.getFullPathName().isEmpty() ? juce::File() : c.dataFolder.getChildFile ("sync")),
          selfReference (this)
    {
        // An empty data-folder path leaves file as the default juce::File, and then no folder or
        // file is created here.
        if (file != juce::File())
        {
            if (! config.dataFolder.exists())
                config.dataFolder.createDirectory();

            if (! file.existsAsFile())
                file.create();
        }

        // The worker starts at once and sleeps until the first signal.
        startThread (juce::Thread::Priority::low);
    }

    LocalSync::~LocalSync()
    {
        // The exit flag goes first: a worker woken before it is set would wait again with no time-out and only
        // the forced stop below would end it.
        signalThreadShouldExit();
        signal();
        // Waits up to a second for run to return before the thread is forced to stop. Clearing
        // masterReference afterwards makes queued callAsync lambdas find no LocalSync.
        stopThread (1000);
        masterReference.clear();
    }

    bool LocalSync::shouldStop() const
    {
        // True only on the worker thread while it is asked to exit, so a read on another thread,
        // such as the one in addListener, runs to the end.
        return juce::Thread::getCurrentThreadId() == getThreadId() && threadShouldExit();
    }

    void LocalSync::syncNotifications (const juce::Array<Notification>& notifications)
    {
        {
            const juce::ScopedLock lock (pendingLock);
            // Only the latest list is kept; an earlier one the worker has not yet taken is
            // replaced.
            pending = notifications;
        }

        signal();
    }

    void LocalSync::addListener (Listener* l)
    {
        if (l == nullptr)
            return;

        listeners.add (l);
        // The new listener gets the stored list at once, read on the calling thread.
        l->notificationsSynced (readSyncFile());
    }

    void LocalSync::removeListener (Listener* l)
    {
        listeners.remove (l);
    }

    juce::Array<Notification> LocalSync::readSyncFile()
    {
        juce::MemoryBlock bytes;
        {
            const juce::ScopedLock lock (pendingLock);
            // The read holds pendingLock so it does not overlap the write in writeSyncFile.
            bytes = CacheFile::read (file);
        }

        juce::Array<Notification> notifications;

        // A stop request yields an empty list rather than a partial one.
        if (shouldStop())
            return {};

        for (auto& record : splitRecords (bytes))
        {
            if (shouldStop())
                return {};

            notifications.add (decodeSyncRecord (record));
        }

        return notifications;
    }

    juce::Array<Notification> LocalSync::writeSyncFile (const juce::Array<Notification>& notifications)
    {
        juce::Array<juce::MemoryBlock> records;

        for (auto& n : notifications)
        {
            if (shouldStop())
                return {};

            records.add (serialiseNotification (n));
        }

        const auto bytes = joinRecords (records);

        if (shouldStop())
            return {};

        {
            const juce::ScopedLock lock (pendingLock);
            CacheFile::write (file, bytes);
        }

        if (shouldStop())
            return {};

        // Returns the file read back, so listeners see what the cache holds rather than the list
        // handed in.
        return readSyncFile();
    }

    bool LocalSync::listsMatch (const juce::Array<Notification>& a, const juce::Array<Notification>& b,
                                const std::function<bool()>& shouldStop)
    {
        // A shortcut: one empty and one non-empty list never match. Two empty lists pass both
        // passes trivially and match.
        if (a.isEmpty() != b.isEmpty())
            return false;

        // Both directions are needed: [A] against [A, B] passes the first pass but fails the
        // second, since B has no namesake in [A].
        return allFoundAlike (a, b, shouldStop) && allFoundAlike (b, a, shouldStop);
    }

    void LocalSync::run()
    {
        while (! threadShouldExit())
        {
            // Waits with no time-out. The event resets itself, so each signal lets one pass run.
            juce::WaitableEvent::wait (-1);

            if (threadShouldExit())
                return;

            juce::Array<Notification> handedOver;
            {
                const juce::ScopedLock lock (pendingLock);
                handedOver = pending;
            }

            // With no file there is nothing to compare. The list is written and the loop goes back
            // to waiting without telling listeners.
            if (! file.existsAsFile())
            {
                writeSyncFile (handedOver);
                continue;
            }

            const auto stored = readSyncFile();

            if (threadShouldExit())
                return;

            // Equal lists mean the file already holds this list, so nothing is written and no
            // listener is called.
            if (listsMatch (handedOver, stored, [this] { return threadShouldExit(); }))
                continue;

            if (threadShouldExit())
                return;

            auto written = writeSyncFile (handedOver);

            if (threadShouldExit())
                return;

            // Listeners run on the message thread. The weak reference makes the call do nothing
            // once this LocalSync is destroyed, and written is moved into the lambda so it
            // outlives this pass.
            juce::MessageManager::callAsync ([weak = selfReference, written = std::move (written)]
            {
                if (auto* sync = weak.get())
                    sync->listeners.call ([&] (Listener& l) { l.notificationsSynced (written); });
            });
        }
    }
}
