#pragma once

#include "notifications/model/NotificationManager.h"
#include "notifications/views/PlacementKeepingAnimator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ZelkAudio::PluginNotifications
{
    /** The speech bubble under the product logo: a bell and the number of unread notifications. It fades in
        whenever notifications arrive that were never announced, marks them announced in the flag store so no
        later editor announces them again, and fades out after a while. A left click opens the notification
        panel of the client it lives in. */
    class NotificationBubble : public juce::Component,
                               private NotificationManager::Listener,
                               public juce::Timer
    {
    public:
        static constexpr int fadeInMs = 150;
        static constexpr int holdMs = 5000;
        static constexpr int fadeOutMs = 1500;

        /** Starts transparent and letting clicks through, then registers with the manager, which announces the
            current list at once. */
        explicit NotificationBubble (NotificationManager& manager);
        ~NotificationBubble() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;
        void timerCallback() override;

        /** The number drawn in the bubble. */
        int getUnreadCount() const noexcept { return unreadCount; }

        /** Width divided by height of the bubble's picture; 0 without one. The client sizes the bubble by it. */
        float getBackgroundAspectRatio() const;

        /** The client calls this after placing the bubble, so a fade that is running keeps the new place. */
        void keepPlacementDuringFade() { animator.keepPlacement (*this); }

        /** Ends the bubble's own fade where it is (the client is about to fade it itself). */
        void stopOwnFade() { animator.stopFade (*this); }

    private:
        void notificationsChanged (juce::Array<Notification> visible) override;

        NotificationManager& notificationManager;
        std::unique_ptr<juce::Drawable> background;
        std::unique_ptr<juce::Drawable> icon;
        juce::Rectangle<float> backgroundArea, iconArea, textArea;
        PlacementKeepingAnimator animator;
        int unreadCount = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationBubble)
    };
}
