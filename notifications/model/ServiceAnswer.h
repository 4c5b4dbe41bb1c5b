#pragma once

#include "notifications/model/Notification.h"

#include <optional>

namespace ZelkAudio::PluginNotifications
{
    /** Reads the service's answer to a list request: a JSON array of notification objects. Anything else (an
        object, a number, text that is not JSON, or JSON nested deeper than any notification) is not a list. */
    struct ServiceAnswer
    {
        /** Longest id kept; a notification with a longer one is left out. */
        static constexpr int maxIdLength = 256;
        /** Longer titles and bodies are cut to these lengths (in characters). */
        static constexpr int maxTitleLength = 300;
        static constexpr int maxBodyLength = 10000;

        /** The notifications of the answer in its order, or nothing when the answer is not a list. Each element
            goes through readElement; of those kept, any whose cache record would not fit the "sync" file is left
            out (fitSyncFile). */
        static std::optional<juce::Array<Notification>> parse (const juce::String& text);

        /** The element as the client keeps it, or nothing when it is not a notification. The one gate for the
            service's answer and for every record read back from the cache, so that both drop the same things.
            Kept are objects whose "id" is a non-empty string of at most maxIdLength characters or an integer, so
            that ids stay stable from one answer to the next. Of their properties (names ignore case) only what the
            views use stays: "id"; "publicationTime" as an integer; "title" and "body" as texts clipped to their
            lengths; "url" when a row could open it as far as its length goes; "imageBase64" when it is Base64 text
            no longer than a row decodes. */
        static std::optional<Notification> readElement (const juce::var& element);
    };
}
