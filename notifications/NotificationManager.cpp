/*
 * Fetches the notification list from the web service when a timer fires, hands it to LocalSync to
 * be cached, and turns the synced list into the visible one for its listeners. Control runs from
 * timerCallback to fetchNotifications, then to the HTTP callback handleAnswer and
 * localSync.syncNotifications. It comes back through notificationsSynced on the message thread,
 * and filterChanged re-runs that last step when a flag changes. notificationsSynced drops filter
 * entries of notifications that left the list and shows only those not dismissed. notifications
 * holds the full list and visible the shown part.
 */
#include "notifications/NotificationManager.h"
#include "notifications/ServiceAnswer.h"

#include <algorithm>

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

    // Registering with localSync calls notificationsSynced at once with the cached list, so
    // visible is filled from the cache before any request.
    NotificationManager::NotificationManager (const Config& c)
        : filter (c), config (c), localSync (c)
    {
        filter.addListener (this);
        localSync.addListener (this);
        // The first fetch runs fetchDelayMs after construction.
        startTimer (fetchDelayMs);
    }

    NotificationManager::~NotificationManager()
    {
        // The timer stops first so no fetch starts while listeners are removed. Clearing
        // masterReference makes late HTTP callbacks find no manager.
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
        // The window ends at now and starts requestWindowMs earlier: with now = 1,000,000 and a
        // window of 600,000, startTime is 400,000.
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

        // requested is set below and nothing in this file clears it, so at most one request is
        // sent. A service URL that Config rejects sends none.
        if (requested || ! Config::isAcceptableServiceUrl (config.serviceUrl))
            return;

        requested = true;

        juce::WeakReference<NotificationManager> weak (this);
        // The callback holds only a weak reference, so an answer arriving after the manager is
        // gone is dropped; the request object itself is kept in requests.
        requests.add (new HttpHelper (makeRequestUrl (nowMs()), juce::StringArray().joinIntoString ("\r\n"), false,
                                      [weak] (bool ok, juce::String text, HttpHelper*)
                                      {
                                          if (auto* manager = weak.get())
                                              manager->handleAnswer (ok, text);
                                      }));
    }

    void NotificationManager::handleAnswer (bool ok, const juce::String& text)
    {
        // A failed request changes nothing.
        if (! ok)
            return;

        // Anything but a list leaves the current list as it is and writes nothing.
        if (auto list = ServiceAnswer::parse (text))
        {
            notifications = *list;
            // The UI is updated later, when the worker has written the list and posts it back. If
            // the cache already holds the same list, nothing is posted.
            localSync.syncNotifications (notifications);
        }
    }

    void NotificationManager::notificationsSynced (const juce::Array<Notification>& list)
    {
        // When filterChanged passes notifications itself, the self-assignment is skipped.
        if (&list != &notifications)
            notifications = list;

        juce::Array<Notification> nowVisible;

        // An empty list prunes no flags and shows nothing.
        if (! notifications.isEmpty())
        {
            // Flags of notifications that left the list go.
            auto entries = filter.readEntries();

            // Runs backwards so removing entry i does not shift the entries still to be checked.
            for (int i = entries.size(); --i >= 0;)
            {
                const auto& id = entries.getReference (i).id;
                const bool stillListed = std::any_of (notifications.begin(), notifications.end(),
                                                      [&] (const Notification& n) { return idOf (n) == id; });
                if (! stillListed)
                    entries.remove (i);
            }

            filter.writeEntries (entries);

            // A copy: creating an entry re-enters this function, which may replace notifications.
            const auto current = notifications;

            for (auto& n : current)
                if (! filter.getOrCreateEntry (n).dismissed)
                    nowVisible.add (n);
        }

        visible = nowVisible;
        listeners.call ([this] (Listener& l) { l.notificationsChanged (visible); });
    }

    void NotificationManager::filterChanged (const juce::Array<LocalFilter::Entry>&)
    {
        notificationsSynced (notifications);
    }
}
