#pragma once

#include "notifications/Notification.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ZelkAudio::PluginNotifications
{
    /** The decoded pictures of the listed notifications. Every flag change rebuilds all rows, so each
        notification's picture is decoded once, on its first row, and handed to every later row of the same
        notification. Owned by the list holder; message thread only. */
    class NotificationPictures
    {
    public:
        /** The picture of n ("imageBase64"), decoded now or earlier; null when it has none or it is unreadable. */
        juce::Image pictureFor (const Notification& n);

        /** Forgets the pictures of notifications no longer listed. */
        void keepOnly (const juce::Array<Notification>& listed);

        /** How many pictures were decoded so far (tests). */
        int getDecodeCount() const noexcept { return decodeCount; }

    private:
        struct Entry
        {
            juce::String id;
            juce::String base64;   // shares the notification's text, so keeping it costs no copy
            juce::Image picture;
        };

        static bool matches (const Entry& entry, const Notification& n);

        std::vector<Entry> entries;
        int decodeCount = 0;
    };
}
