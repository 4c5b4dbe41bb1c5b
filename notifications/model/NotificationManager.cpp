#include "notifications/model/NotificationManager.h"
#include "notifications/model/ServiceAnswer.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        juce::String idOf (const Notification& n)
        {
            return n.get (notificationKeys[0]);
        }

        juce::int64 nowMs()
        {
            // Whole milliseconds of the wall clock, as the service expects.
            return juce::Time::currentTimeMillis();
        }
    }

    NotificationManager::NotificationManager (const Config& c)
        : filter (c), config (c), localSync (c)
    {
        filter.addListener (this);
        localSync.addListener (this);
        startTimer (fetchDelayMs);
    }

    NotificationManager::~NotificationManager()
    {
        stopTimer();
        localSync.removeListener (this);
        filter.removeListener (this);
        masterReference.clear();
    }

    void NotificationManager::addListener (Listener* l)
    {
        if (l == nullptr)
            return;

        listeners.add (l);
        l->notificationsChanged (visible);
    }

    void NotificationManager::removeListener (Listener* l)
    {
        listeners.remove (l);
    }

    juce::URL NotificationManager::makeRequestUrl (juce::int64 now) const
    {
        juce::StringPairArray parameters (true);
        parameters.set ("startTime", juce::String (now - requestWindowMs));
        parameters.set ("endTime", juce::String (now));
        parameters.set ("productId", config.productId);

        return config.serviceUrl.getChildURL ("listNotifications").withParameters (parameters);
    }

    void NotificationManager::timerCallback()
    {
        stopTimer();
        fetchNotifications();
    }

    void NotificationManager::fetchNotifications()
    {
        stopTimer();

        if (requested || ! Config::isAcceptableServiceUrl (config.serviceUrl))
            return;

        requested = true;

        juce::WeakReference<NotificationManager> weak (this);
        requests.add (new HttpHelper (makeRequestUrl (nowMs()), juce::StringArray().joinIntoString ("\r\n"), false,
                                      [weak] (bool ok, juce::String text, HttpHelper*)
                                      {
                                          if (auto* manager = weak.get())
                                              manager->handleAnswer (ok, text);
                                      }));
    }

    void NotificationManager::handleAnswer (bool ok, const juce::String& text)
    {
        if (! ok)
            return;

        // Anything but a list leaves the current list as it is and writes nothing.
        if (auto list = ServiceAnswer::parse (text))
        {
            notifications = newestOf (*list, maxKept);
            localSync.syncNotifications (notifications);
        }
    }

    juce::Array<Notification> NotificationManager::newestOf (const juce::Array<Notification>& list, int count)
    {
        if (list.size() <= count)
            return list;

        // The newest by publication time, ties to the earlier in the list; those keep the list's order.
        std::vector<int> order ((size_t) list.size());
        std::iota (order.begin(), order.end(), 0);

        std::vector<juce::int64> times;
        times.reserve (order.size());
        for (auto& n : list)
            times.push_back (n.get (notificationKeys[1]).getLargeIntValue());

        std::stable_sort (order.begin(), order.end(), [&] (int a, int b) { return times[(size_t) a] > times[(size_t) b]; });
        order.resize ((size_t) count);
        std::sort (order.begin(), order.end());

        juce::Array<Notification> kept;
        kept.ensureStorageAllocated (count);

        for (auto index : order)
            kept.add (list.getReference (index));

        return kept;
    }

    juce::Array<Notification> NotificationManager::computeVisible()
    {
        juce::Array<Notification> nowVisible;

        if (notifications.isEmpty())
            return nowVisible;

        juce::StringArray ids;
        for (auto& n : notifications)
            ids.add (idOf (n));

        // One read of the flags (and one write, when entries had to be made) for the whole list. The first entry
        // of an id is the one that counts.
        std::unordered_map<juce::String, bool> dismissed;
        for (auto& entry : filter.keepEntriesFor (ids))
            dismissed.emplace (entry.id, entry.dismissed);

        for (int i = 0; i < notifications.size(); ++i)
        {
            const auto found = dismissed.find (ids[i]);

            if (found == dismissed.end() || ! found->second)
                nowVisible.add (notifications.getReference (i));
        }

        return nowVisible;
    }

    void NotificationManager::notificationsSynced (const juce::Array<Notification>& list)
    {
        if (&list != &notifications)
            notifications = newestOf (list, maxKept);

        // A listener that changes flags while it is told comes back here; that change is taken in by one more
        // pass after this one, never by a pass inside it, and a listener that keeps doing so is not followed
        // for ever.
        if (passRunning)
        {
            passAgain = true;
            return;
        }

        const juce::ScopedValueSetter<bool> running (passRunning, true);

        for (int round = 0; round < maxRoundsPerChange; ++round)
        {
            passAgain = false;
            visible = computeVisible();
            listeners.call ([this] (Listener& l) { l.notificationsChanged (visible); });

            if (! passAgain)
                break;
        }
    }

    void NotificationManager::filterChanged (const juce::Array<LocalFilter::Entry>&)
    {
        notificationsSynced (notifications);
    }
}
