#pragma once

#include "notifications/model/Config.h"
#include "notifications/model/HttpHelper.h"
#include "notifications/model/LocalFilter.h"
#include "notifications/model/LocalSync.h"
#include "notifications/model/Notification.h"

#include <juce_events/juce_events.h>

namespace ZelkAudio::PluginNotifications
{
    /** The model of the notification client: asks the service once per opening of the editor for the last 60
        days of notifications, hands the answer to the cache worker and, whenever the worker reports a list it does
        not show yet (cached or not) or the flags change, works out the visible (not dismissed) list for its
        listeners. Message thread only. */
    class NotificationManager : private LocalSync::Listener,
                                private LocalFilter::Listener,
                                private juce::Timer
    {
    public:
        /** Told of the visible list at the end of every pass; each call gets its own copy. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void notificationsChanged (juce::Array<Notification> visible) = 0;
        };

        /** How far back the request reaches: 60 days in milliseconds. */
        static constexpr juce::int64 requestWindowMs = 5184000000LL;
        /** Delay from construction to the one request. */
        static constexpr int fetchDelayMs = 1000;
        /** The most notifications kept, the newest; 60 days of a product's notifications are a handful. */
        static constexpr int maxKept = 300;

        /** The count newest notifications of list by publication time, in the list's order. */
        static juce::Array<Notification> newestOf (const juce::Array<Notification>& list, int count);

        /** Reads the cached list at once, then starts the fetch timer. */
        explicit NotificationManager (const Config& config);
        ~NotificationManager() override;

        /** Adds l once and calls it at once with the visible list. */
        void addListener (Listener* l);
        void removeListener (Listener* l);

        /** Starts the one request of this manager (the timer's tick does this). Nothing is requested when the
            service address is not acceptable or a request was already made. */
        void fetchNotifications();

        /** What the request's answer does: a list answer goes to the cache worker, anything else changes nothing
            and wakes no one. */
        void handleAnswer (bool ok, const juce::String& text);

        /** The list request for the time now (ms since 1970), as fetchNotifications sends it. */
        juce::URL makeRequestUrl (juce::int64 nowMs) const;

        /** The flag store of the file "filter", used directly by the views. */
        LocalFilter filter;
        const Config config;
        /** Every request made, kept until the manager goes. */
        juce::OwnedArray<HttpHelper> requests;
        /** The last list confirmed by the cache worker, or the last answer of the service. */
        juce::Array<Notification> notifications;
        /** The notifications not dismissed, in the same order. */
        juce::Array<Notification> visible;

    private:
        void notificationsSynced (const juce::Array<Notification>& list) override;
        void filterChanged (const juce::Array<LocalFilter::Entry>& entries) override;
        void timerCallback() override;
        juce::Array<Notification> computeVisible();

        /** Listeners changing flags while they are told make one more pass each time, up to this many in all. */
        static constexpr int maxRoundsPerChange = 3;

        LocalSync localSync;
        juce::ListenerList<Listener> listeners;
        bool requested = false;
        bool passRunning = false, passAgain = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (NotificationManager)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationManager)
    };
}
