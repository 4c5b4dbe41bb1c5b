#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginLogo;

namespace ZelkAudio::PluginNotifications
{
    class NotificationManager;

    /** The panel's close button. It has no click behaviour of its own: the client binds onClick. */
    class CloseButton : public juce::Button
    {
    public:
        CloseButton();
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    /** The page of notifications that opens over the editor. The client owns it, places it and fades it; it starts
        fully transparent and lets every click through. */
    class NotificationsComponent : public juce::Component
    {
    public:
        /** pluginLogo is the client's own weak reference to the product logo (read at click time, so it may still
            be empty here). */
        NotificationsComponent (NotificationManager& manager, juce::WeakReference<PluginLogo>* pluginLogo);
        ~NotificationsComponent() override;

        CloseButton closeButton;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationsComponent)
    };
}
