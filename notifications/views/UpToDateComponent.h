#pragma once

#include "notifications/model/NotificationManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZelkAudio::PluginNotifications
{
    /** What the notification panel shows instead of the list while nothing is listed: a smiling face over "You
        are" / "up to date!". Visible exactly while the manager's visible list is empty. */
    class UpToDateComponent : public juce::Component,
                              private NotificationManager::Listener
    {
    public:
        explicit UpToDateComponent (NotificationManager& manager);
        ~UpToDateComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        void notificationsChanged (juce::Array<Notification> visible) override;

        NotificationManager* manager;
        std::unique_ptr<juce::Drawable> icon;
        juce::Rectangle<float> iconArea, firstLineArea, secondLineArea;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpToDateComponent)
    };
}
