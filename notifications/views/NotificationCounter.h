#pragma once

#include "notifications/model/NotificationManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZelkAudio::PluginNotifications
{
    /** The number of unread listed notifications in a thin frame beside the panel's title; 0 is shown too. */
    class NotificationCounter : public juce::Component,
                                private NotificationManager::Listener
    {
    public:
        explicit NotificationCounter (NotificationManager& manager);
        ~NotificationCounter() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The number shown. */
        int getUnreadCount() const noexcept { return unreadCount; }
        /** Width over height of the frame, or fallback without it. */
        float getAspectRatio (float fallback) const;

    private:
        void notificationsChanged (juce::Array<Notification> visible) override;

        NotificationManager* manager;
        std::unique_ptr<juce::Drawable> badge;
        juce::Rectangle<float> badgeArea, textArea;
        int unreadCount = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationCounter)
    };
}
