/*
 * Caches decoded pictures by notification id and base64 text, so rows rebuilt for the same
 * notification reuse one image until keepOnly drops it.
 */
#include "NotificationPictures.h"

#include "notifications/NotificationPicture.h"

#include <algorithm>

namespace ZelkAudio::PluginNotifications
{
    bool NotificationPictures::matches (const Entry& entry, const Notification& n)
    {
        // The text is compared too, so a notification whose picture the service changed is decoded afresh.
        const auto base64 = n.get ("imageBase64");
        return entry.id == n.get ("id")
               && (entry.base64.getCharPointer() == base64.getCharPointer() || entry.base64 == base64);
    }

    juce::Image NotificationPictures::pictureFor (const Notification& n)
    {
        const auto base64 = n.get ("imageBase64");

        // A notification without picture text returns a null image and is not cached.
        if (base64.isEmpty())
            return {};

        for (auto& entry : entries)
            if (matches (entry, n))
                return entry.picture;

        ++decodeCount;
        // An unreadable picture is stored too, as a null image, so it is not decoded again on the
        // next rebuild.
        entries.push_back ({ n.get ("id"), base64, readNotificationPicture (base64) });
        return entries.back().picture;
    }

    void NotificationPictures::keepOnly (const juce::Array<Notification>& listed)
    {
        // Entries whose id or text no longer matches any listed notification are dropped, so a
        // changed picture also frees the old one.
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&] (const Entry& entry)
                                       {
                                           return std::none_of (listed.begin(), listed.end(),
                                                                [&] (const Notification& n) { return matches (entry, n); });
                                       }),
                       entries.end());
    }
}
