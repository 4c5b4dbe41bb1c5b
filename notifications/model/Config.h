#pragma once

#include <juce_core/juce_core.h>

namespace ZelkAudio::PluginNotifications
{
    /** What the notification client is built from: the product's name at the service, where its cache lives,
        where the service answers and how the panel and bubble are proportioned. Every holder keeps its own copy. */
    struct Config
    {
        /** The product's id at the service, sent with every request; also names the cache folder. */
        juce::String productId;
        /** The maker's display name; a folder level of the cache path. */
        juce::String companyName;
        /** Width divided by height of the notification panel. */
        float panelAspectRatio = 0.0f;
        /** Bubble height as a multiple of the product logo's height. */
        float bubbleScale = 0.0f;
        /** Folder holding the cache files "sync" and "filter". */
        juce::File dataFolder;
        /** Base address of the notification service; requests go to its child "listNotifications". */
        juce::URL serviceUrl;

        /** True when a client may be built from this record: names and folder set, a positive aspect ratio and a
            service address that is https, or http to this machine. Anything else never makes a request. */
        bool isValid() const;

        /** The service address this build was configured with (HUSH_NOTIFICATION_SERVICE_URL); empty when the
            build names none. */
        static juce::URL builtInServiceUrl();

        /** True for an https address with a host, or an http one whose host is a loopback address. */
        static bool isAcceptableServiceUrl (const juce::URL& url);
    };
}
