#include "NotificationButtons.h"

#include "controls/PluginLogo.h"
#include "notifications/model/NotificationManager.h"

namespace ZelkAudio::PluginNotifications
{
    NotificationImageButton::NotificationImageButton (const juce::String& name, NotificationArt normal,
                                                      NotificationArt over, NotificationArt down)
        : juce::Button (name),
          normalImage (makeNotificationArt (normal)),
          overImage (makeNotificationArt (over)),
          downImage (makeNotificationArt (down))
    {
        setButtonText (name);
        // A click takes no keyboard focus: Return and space stay with the host. Tab still reaches it.
        setMouseClickGrabsKeyboardFocus (false);
    }

    void NotificationImageButton::resized()
    {
        area = getLocalBounds().toFloat();
    }

    void NotificationImageButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        auto* picture = down ? downImage.get() : highlighted ? overImage.get() : normalImage.get();

        if (picture != nullptr && area.getWidth() > 0.0f && area.getHeight() > 0.0f)
            picture->drawWithin (g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    float NotificationImageButton::getAspectRatio (float fallback) const
    {
        return widthOverHeight (normalImage.get(), fallback);
    }

    //==================================================================================================================
    CloseButton::CloseButton()
        : NotificationImageButton ("Close", NotificationArt::closeNormal, NotificationArt::closeOver,
                                   NotificationArt::closeDown)
    {
    }

    ManualButton::ManualButton (juce::WeakReference<PluginLogo>* logo)
        : NotificationImageButton ("Open Manual", NotificationArt::manualNormal, NotificationArt::manualOver,
                                   NotificationArt::manualDown),
          pluginLogo (logo)
    {
    }

    void ManualButton::clicked()
    {
        if (pluginLogo != nullptr)
            if (auto* logo = pluginLogo->get())
                logo->openManual();
    }

    ClearAllButton::ClearAllButton (NotificationManager& m)
        : NotificationImageButton ("Clear All", NotificationArt::clearAllNormal, NotificationArt::clearAllOver,
                                   NotificationArt::clearAllDown),
          manager (&m)
    {
    }

    void ClearAllButton::clicked()
    {
        // A copy: the change recomputes the manager's list before it returns. One change for all: the views are
        // rebuilt once, not once per notification.
        const auto listed = manager->visible;
        manager->filter.changeEntries (listed, [] (LocalFilter::Entry& e) { e.dismissed = true; }, true);
    }

    DismissButton::DismissButton (const Notification& n, NotificationManager& m)
        : NotificationImageButton ("Dismiss", NotificationArt::dismissNormal, NotificationArt::dismissOver,
                                   NotificationArt::dismissDown),
          notification (n),
          manager (&m)
    {
    }

    void DismissButton::clicked()
    {
        // The row, and this button with it, is deleted inside the call.
        auto& target = *manager;
        const auto dismissed = notification;
        dismissNotification (target, dismissed);
    }

    void dismissNotification (NotificationManager& manager, const Notification& n)
    {
        manager.filter.changeEntries ({ n }, [] (LocalFilter::Entry& e) { e.dismissed = true; }, true);
    }
}
