#pragma once

#include "notifications/views/NotificationButtons.h"
#include "notifications/views/NotificationCounter.h"
#include "notifications/views/NotificationsHolder.h"
#include "notifications/views/ScrollbarLAF.h"
#include "notifications/views/UpToDateComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginLogo;

namespace ZelkAudio::PluginNotifications
{
    class NotificationManager;

    /** The page of notifications that opens over the editor: the title "Notifications" with the unread counter,
        the scrolling list (or the up-to-date picture while nothing is listed), the close, "Open Manual" and
        "Clear All" buttons on a dark card. The client owns it, places it and fades it; it starts fully transparent
        and lets every click through, and never changes its own position, visibility or alpha. All geometry
        follows the panel's width and height. */
    class NotificationsComponent : public juce::Component
    {
    public:
        /** pluginLogo is the client's own weak reference to the product logo (read at click time, so it may still
            be empty here). */
        NotificationsComponent (NotificationManager& manager, juce::WeakReference<PluginLogo>* pluginLogo);
        ~NotificationsComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        CloseButton closeButton;

        /** The parts, for tests and for the client. */
        juce::Viewport& getViewport() noexcept { return viewport; }
        NotificationsHolder& getHolder() noexcept { return holder; }
        ManualButton& getManualButton() noexcept { return manualButton; }
        ClearAllButton& getClearAllButton() noexcept { return clearAllButton; }
        UpToDateComponent& getUpToDate() noexcept { return upToDate; }
        NotificationCounter& getCounter() noexcept { return counter; }
        juce::Rectangle<float> getTitleArea() const noexcept { return titleArea; }

    private:
        std::unique_ptr<juce::Drawable> leftCap, rightCap, divider;
        juce::Rectangle<float> bounds, leftCapArea, rightCapArea, fillArea, bottomDividerArea, topDividerArea, titleArea;
        juce::Viewport viewport;
        NotificationsHolder holder;
        ScrollbarLAF scrollbarLAF;
        ManualButton manualButton;
        ClearAllButton clearAllButton;
        UpToDateComponent upToDate;
        NotificationCounter counter;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationsComponent)
    };
}
