#pragma once

#include <juce_core/juce_core.h>

namespace ZelkAudio::PluginNotifications
{
    /** One notification as the service sends it: the parsed JSON and every property of it as text. The "sync"
        cache holds these, and every view matches them by their "id" field. */
    struct Notification
    {
        Notification() = default;
        explicit Notification (const juce::var& parsed);
        Notification (const Notification& other);
        Notification& operator= (const Notification& other);
        // Moving takes the fields along: they were made from the same value.
        Notification (Notification&&) noexcept = default;
        Notification& operator= (Notification&&) noexcept = default;

        /** The notification as parsed (normally an object). */
        juce::var json;
        /** Every property of the object as text; keys ignore case. Objects and arrays have no text and are left
            out, so a field never holds a pointer's address. */
        juce::StringPairArray fields { true };

        /** The field named key, or an empty text. */
        juce::String get (const juce::String& key) const  { return fields[key]; }

    private:
        void parseFields();
    };

    /** The field names the views look up, by index: id, publicationTime, productId, title, body, url, metaJson,
        imageBase64. */
    extern const juce::StringArray notificationKeys;
}
