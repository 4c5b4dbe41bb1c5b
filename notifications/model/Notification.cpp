/*
 * Builds a notification's text fields from its parsed JSON, and rebuilds them on every copy so
 * that the fields always come from the value the object holds.
 */
#include "notifications/model/Notification.h"

namespace ZelkAudio::PluginNotifications
{
    // The order is fixed: the id is read as index 0 and the publication time as index 1.
    const juce::StringArray notificationKeys { "id", "publicationTime", "productId", "title",
                                               "body", "url", "metaJson", "imageBase64" };

    Notification::Notification (const juce::var& parsed) : json (parsed)
    {
        parseFields();
    }

    Notification::Notification (const Notification& other) : json (other.json)
    {
        parseFields();
    }

    Notification& Notification::operator= (const Notification& other)
    {
        if (this != &other)
        {
            json = other.json;
            parseFields();
        }

        return *this;
    }

    void Notification::parseFields()
    {
        // Cleared first, so a value that is no object leaves no fields from before.
        fields.clear();

        auto* object = json.getDynamicObject();

        // An array is an object to juce::var but has no properties of its own to list.
        if (object == nullptr || json.isArray())
            return;

        for (auto& property : object->getProperties())
        {
            const auto& value = property.value;

            // Keys ignore case, so of two properties differing only in case, the later one read
            // replaces the earlier.
            if (value.isString() || value.isInt() || value.isInt64() || value.isBool() || value.isDouble())
                fields.set (property.name.toString(), value.toString());
        }
    }
}
