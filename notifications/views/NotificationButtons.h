#pragma once

#include "notifications/model/Notification.h"
#include "notifications/views/NotificationArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginLogo;

namespace ZelkAudio::PluginNotifications
{
    class NotificationManager;

    /** The notification panel's buttons: three pictures (normal, under the mouse, pressed) stretched over the
        button, which draws no text of its own since the label is part of the art. The name is also the button
        text. */
    class NotificationImageButton : public juce::Button
    {
    public:
        NotificationImageButton (const juce::String& name, NotificationArt normal, NotificationArt over,
                                 NotificationArt down);

        void resized() override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        /** Width over height of the normal picture, or fallback without one; the layouts size the button by it. */
        float getAspectRatio (float fallback) const;

    protected:
        std::unique_ptr<juce::Drawable> normalImage, overImage, downImage;
        juce::Rectangle<float> area;
    };

    /** The panel's close button. It has no click behaviour of its own: the client binds onClick. */
    class CloseButton : public NotificationImageButton
    {
    public:
        CloseButton();
    };

    /** "Open Manual": opens the manual through the product logo, read from the client's member at click time, so a
        logo found after the panel was built is used; nothing happens while there is none. */
    class ManualButton : public NotificationImageButton
    {
    public:
        explicit ManualButton (juce::WeakReference<PluginLogo>* pluginLogo);
        using juce::Button::clicked;
        void clicked() override;

    private:
        juce::WeakReference<PluginLogo>* pluginLogo;
    };

    /** "Clear All": dismisses every listed notification, one flag write each. */
    class ClearAllButton : public NotificationImageButton
    {
    public:
        explicit ClearAllButton (NotificationManager& manager);
        using juce::Button::clicked;
        void clicked() override;

    private:
        NotificationManager* manager;
    };

    /** A row's "Dismiss": hides its notification for good and leaves its read flag alone. */
    class DismissButton : public NotificationImageButton
    {
    public:
        DismissButton (const Notification& notification, NotificationManager& manager);
        using juce::Button::clicked;
        void clicked() override;

    private:
        Notification notification;
        NotificationManager* manager;
    };

    /** Sets the dismissed flag of n and tells the manager's listeners, which rebuild the list (and may delete the
        caller's component) before this returns. */
    void dismissNotification (NotificationManager& manager, const Notification& n);
}
