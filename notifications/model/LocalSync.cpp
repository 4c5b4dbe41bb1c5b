#include "notifications/model/LocalSync.h"
#include "notifications/model/CacheFile.h"

#include <unordered_map>

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        juce::String idOf (const Notification& n)
        {
            return n.get (notificationKeys[0]);
        }

        // One pass of the comparison: every notification of from has its first namesake in to, serialised alike.
        // The namesakes are looked up by id, so a long list costs its length, not its square.
        bool allFoundAlike (const juce::Array<Notification>& from, const juce::Array<Notification>& to,
                            const std::function<bool()>& shouldStop)
        {
            std::unordered_map<juce::String, const Notification*> firstById;
            firstById.reserve ((size_t) to.size());

            for (auto& b : to)
                firstById.emplace (idOf (b), &b);

            for (auto& a : from)
            {
                if (shouldStop && shouldStop())
                    return false;

                const auto match = firstById.find (idOf (a));

                if (match == firstById.end() || serialiseNotification (*match->second) != serialiseNotification (a))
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
        if (file != juce::File())
        {
            if (! config.dataFolder.exists())
                config.dataFolder.createDirectory();

            CacheFile::createEmpty (file);
        }

        startThread (juce::Thread::Priority::low);
    }

    LocalSync::~LocalSync()
    {
        // The exit flag goes first: a worker woken before it is set would wait again with no time-out. Then wait
        // for the thread to end by itself, however long that takes: it asks the flag between any two steps and
        // inside every long loop, so it ends within milliseconds, while a thread ended by force would go on
        // touching this object from wherever it was.
        signalThreadShouldExit();
        signal();
        waitForThreadToExit (-1);
        masterReference.clear();
    }

    bool LocalSync::shouldStop() const
    {
        return juce::Thread::getCurrentThreadId() == getThreadId() && threadShouldExit();
    }

    void LocalSync::syncNotifications (const juce::Array<Notification>& notifications)
    {
        {
            const juce::ScopedLock lock (pendingLock);
            pending = notifications;
        }

        signal();
    }

    void LocalSync::addListener (Listener* l)
    {
        if (l == nullptr)
            return;

        listeners.add (l);
        const auto stored = readSyncFile();
        {
            const juce::ScopedLock lock (pendingLock);
            told = stored;
        }
        l->notificationsSynced (stored);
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
            bytes = CacheFile::read (file);
        }

        juce::Array<Notification> notifications;
        const StopCheck stop = [this] { return shouldStop(); };

        if (shouldStop())
            return {};

        for (auto& record : splitRecords (bytes))
        {
            if (shouldStop())
                return {};

            auto notification = decodeSyncRecord (record, stop);

            if (shouldStop())
                return {};

            // A damaged record, or one the answer would not have kept, is no notification.
            if (notification)
                notifications.add (std::move (*notification));
        }

        return notifications;
    }

    juce::Array<Notification> LocalSync::writeSyncFile (const juce::Array<Notification>& notifications)
    {
        juce::Array<juce::MemoryBlock> records;

        for (auto& n : fitSyncFile (notifications))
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

        return readSyncFile();
    }

    bool LocalSync::listsMatch (const juce::Array<Notification>& a, const juce::Array<Notification>& b,
                                const std::function<bool()>& shouldStop)
    {
        if (a.isEmpty() != b.isEmpty())
            return false;

        return allFoundAlike (a, b, shouldStop) && allFoundAlike (b, a, shouldStop);
    }

    void LocalSync::run()
    {
        // Every editor starts a worker, and off the message thread: it clears what writers of either cache file
        // (this one's and the flag store's "filter") left when they were killed mid-write.
        CacheFile::removeStaleTemporaries (file);
        CacheFile::removeStaleTemporaries (file.getSiblingFile ("filter"));

        while (! threadShouldExit())
        {
            juce::WaitableEvent::wait (-1);

            if (threadShouldExit())
                return;

            juce::Array<Notification> handedOver;
            {
                const juce::ScopedLock lock (pendingLock);
                handedOver = pending;
            }

            // A file that already holds the list is left alone. One that cannot be written (a folder in its
            // place, a data folder that is none) still leaves the list to be shown: a cache only saves a request.
            if (! file.existsAsFile() || ! listsMatch (handedOver, readSyncFile(), [this] { return threadShouldExit(); }))
                writeSyncFile (handedOver);

            if (threadShouldExit())
                return;

            // Whether the file changed says nothing about what the listeners show: another instance may have
            // written this very list after they read the file. What they received is what counts.
            juce::Array<Notification> toldBefore;
            {
                const juce::ScopedLock lock (pendingLock);
                toldBefore = told;
            }

            if (listsMatch (handedOver, toldBefore, [this] { return threadShouldExit(); }) || threadShouldExit())
                continue;

            {
                const juce::ScopedLock lock (pendingLock);
                told = handedOver;
            }

            juce::MessageManager::callAsync ([weak = selfReference, list = std::move (handedOver)]
            {
                if (auto* sync = weak.get())
                    sync->listeners.call ([&] (Listener& l) { l.notificationsSynced (list); });
            });
        }
    }
}
