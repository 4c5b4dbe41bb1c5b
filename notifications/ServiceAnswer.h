#pragma once

#include "notifications/Notification.h"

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

        /** The notifications of the answer in its order, or nothing when the answer is not a list. Only objects
            whose "id" is a non-empty string of at most maxIdLength characters or an integer are kept, so that
            ids stay stable from one answer to the next; "publicationTime" is kept only as an integer. */
        static std::optional<juce::Array<Notification>> parse (const juce::String& text);

        /** The element as a notification, or nothing when it is not one (see parse). */
        static std::optional<Notification> readElement (const juce::var& element);
    };
}
