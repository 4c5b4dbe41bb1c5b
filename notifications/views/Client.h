#pragma once

#include "notifications/model/Config.h"
#include "notifications/model/NotificationManager.h"
#include "notifications/views/NotificationBubble.h"
#include "notifications/views/NotificationsComponent.h"
#include "notifications/views/PlacementKeepingAnimator.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginLogo;

namespace ZelkAudio::PluginNotifications
{
    /** What an open editor shows of the maker's notifications: the manager with its cache, the bubble under the
        product logo and the notification panel. The product logo owns it and adds it as a hidden child; from
        there it moves itself into the editor as a transparent layer over everything, places bubble and panel
        relative to the logo, and opens and closes the panel with short fades. Message thread only. */
    class Client : public juce::Component
    {
    public:
        static constexpr int retryMs = 10;
        static constexpr int panelFadeMs = 150;

        /** Builds everything from a valid config and starts attaching itself to the editor. */
        explicit Client (const Config& config);
        ~Client() override;

        /** Opens a closed panel, closes an open one and turns a running fade round. */
        void togglePanel();

        /** Closes the open panel on a click anywhere outside it (the client takes clicks only while it is open). */
        void mouseDown (const juce::MouseEvent& e) override;
        /** Places the bubble under the logo and the panel below it. */
        void resized() override;
        /** Keeps the client covering the editor. */
        void parentSizeChanged() override;

        /** True while the panel is open or opening. */
        bool isPanelOpen() const noexcept { return panelOpen; }

        /** Where bubble and panel go for a logo at logoBounds (in the client's coordinates) in an editor of the
            given size. bubbleAspectRatio 0 stands for a bubble without picture. */
        struct Placement
        {
            juce::Rectangle<int> bubble, panel;
        };
        static Placement place (juce::Rectangle<int> logoBounds, int editorWidth, int editorHeight,
                                float panelAspectRatio, float bubbleScale, float bubbleAspectRatio);

        const Config config;
        NotificationManager notificationManager;

    private:
        void addToEditor();
        void findPluginLogo();
        void initializeSize();
        void retry (void (Client::*step)());
        static PluginLogo* searchForPluginLogo (juce::Component& root);

        juce::WeakReference<PluginLogo> pluginLogo;
        juce::WeakReference<juce::Component> editor;

    public:
        NotificationBubble bubble;
        NotificationsComponent panel;

    private:
        PlacementKeepingAnimator animator;
        bool panelOpen = false;
        float panelAspectRatio = 0.0f;
        float bubbleScale = 0.0f;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Client)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Client)
    };
}
