#pragma once

#include "notifications/model/Notification.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ZelkAudio::PluginNotifications
{
    /** The longest "imageBase64" text a row decodes (about 384 KB of picture). */
    constexpr int maxPictureBase64Length = 512 * 1024;
    /** The widest and tallest picture a row decodes. */
    constexpr int maxPictureSide = 1024;
    /** The widest and tallest picture kept: the largest a row draws it, so no row ever scales a picture up. A row
        shows its picture at 0.31 of the row's height, 136.7 px in the product editor at its largest size (400 %),
        where the one row of a short list takes the list's whole width; a test measures it on that layout. A
        larger picture is scaled down to this as it is decoded, so each one kept takes at most 75 KB. */
    constexpr int maxShownPictureSide = 137;

    /** The picture a notification carries, decoded from its "imageBase64" text: a PNG, JPEG or GIF (its first
        frame). The bytes come from the web service, so the text's length is capped, every format's own header is
        read and a size beyond maxPictureSide on either side is refused before any pixel memory is taken, and the
        decoders report damage instead of crashing. A picture larger than maxShownPictureSide comes back scaled
        down to fit it. Returns a null image for anything that is not such a picture; the row then shows its
        default picture. */
    juce::Image readNotificationPicture (const juce::String& base64);

    /** The same for the decoded bytes. */
    juce::Image decodeNotificationPicture (const void* data, size_t size);

    /** picture scaled down, each new pixel the mean of the pixels it covers, to fit within side x side; a picture
        that fits already is returned as it is. */
    juce::Image fitPicture (const juce::Image& picture, int side);

    /** The decoded pictures of the listed notifications. Every flag change rebuilds all rows, so each
        notification's picture is decoded once, on its first row, and handed to every later row of the same
        notification. The pictures kept take at most budgetBytes together (each is at most maxShownPictureSide
        square); past that, a picture is not decoded and its row shows the default picture. Owned by the list
        holder; message thread only. */
    class NotificationPictures
    {
    public:
        /** 512 pictures of the largest kept size: more than the manager ever lists. */
        static constexpr size_t defaultBudgetBytes = 512 * (size_t) maxShownPictureSide * (size_t) maxShownPictureSide * 4;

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
