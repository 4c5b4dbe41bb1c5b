#pragma once

#include "notifications/model/Notification.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ZelkAudio::PluginNotifications
{
    /** The decoded pictures of the listed notifications. Every flag change rebuilds all rows, so each
        notification's picture is decoded once, on its first row, and handed to every later row of the same
        notification. The pictures kept take at most budgetBytes together (each is at most maxShownPictureSide
        square); past that, a picture is not decoded and its row shows the default picture. Owned by the list
        holder; message thread only. */
    class NotificationPictures
    {
    public:
        /** 512 pictures of the largest kept size: more than the manager ever lists. */
        static constexpr size_t defaultBudgetBytes = 32 * 1024 * 1024;

        explicit NotificationPictures (size_t budgetBytes = defaultBudgetBytes) : budget (budgetBytes) {}

        /** The picture of n ("imageBase64"), decoded now or earlier; null when it has none, it is unreadable or
            the budget is spent. */
        juce::Image pictureFor (const Notification& n);

        /** Forgets the pictures of notifications no longer listed. */
        void keepOnly (const juce::Array<Notification>& listed);

        /** How many pictures were decoded so far, and the bytes of those kept (tests). */
        int getDecodeCount() const noexcept { return decodeCount; }
        size_t getKeptBytes() const noexcept { return keptBytes; }

    private:
        struct Entry
        {
            juce::String id;
            juce::String base64;   // shares the notification's text, so keeping it costs no copy
            juce::Image picture;
        };

        static bool matches (const Entry& entry, const Notification& n);
        static size_t bytesOf (const juce::Image& picture);

        const size_t budget;
        std::vector<Entry> entries;
        int decodeCount = 0;
        size_t keptBytes = 0;
    };
}
