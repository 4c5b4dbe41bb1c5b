/*
 * Sets up the notification panel: the manager and logo arguments are not used here, the close
 * button is added, and the panel starts invisible and passes every click through.
 */
#include "NotificationsComponent.h"

#include "notifications/NotificationManager.h"

namespace ZelkAudio::PluginNotifications
{
    CloseButton::CloseButton()
        : juce::Button ("Close")
    {
        setButtonText ("Close");
    }

    NotificationsComponent::NotificationsComponent (NotificationManager&, juce::WeakReference<PluginLogo>*)
    {
        addAndMakeVisible (closeButton);
        setAlpha (0.0f);
        setInterceptsMouseClicks (false, false);
    }

    NotificationsComponent::~NotificationsComponent() = default;
}
