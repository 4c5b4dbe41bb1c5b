#include "NotificationPictures.h"

#include "notifications/model/NotificationPicture.h"

#include <algorithm>
#include <unordered_map>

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

        if (base64.isEmpty())
            return {};

        for (auto& entry : entries)
            if (matches (entry, n))
                return entry.picture;

        // Decoding is skipped, not just its result dropped, once a picture of the largest kept size would not fit.
        const auto largest = (size_t) maxShownPictureSide * (size_t) maxShownPictureSide * 4;

        if (keptBytes + largest > budget)
            return {};

        ++decodeCount;
        entries.push_back ({ n.get ("id"), base64, readNotificationPicture (base64) });
        keptBytes += bytesOf (entries.back().picture);
        return entries.back().picture;
    }

    size_t NotificationPictures::bytesOf (const juce::Image& picture)
    {
        return picture.isValid() ? (size_t) picture.getWidth() * (size_t) picture.getHeight() * 4 : 0;
    }

    void NotificationPictures::keepOnly (const juce::Array<Notification>& listed)
    {
        std::unordered_map<juce::String, std::vector<const Notification*>> byId;
        for (auto& n : listed)
            byId[n.get ("id")].push_back (&n);

        const auto end = std::stable_partition (entries.begin(), entries.end(), [&] (const Entry& entry)
        {
            const auto found = byId.find (entry.id);
            return found != byId.end()
                   && std::any_of (found->second.begin(), found->second.end(),
                                   [&] (const Notification* n) { return matches (entry, *n); });
        });

        for (auto it = end; it != entries.end(); ++it)
            keptBytes -= bytesOf (it->picture);

        entries.erase (end, entries.end());
    }
}
