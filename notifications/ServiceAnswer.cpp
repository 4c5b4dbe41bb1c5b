/*
 * Turns the service's JSON answer into notifications. parse reads the text through
 * parseShallowJson, and readElement filters each array element. An element needs a usable id;
 * publicationTime becomes an integer or is dropped, title and body are clipped, and other
 * properties are copied as they are. The copy then goes through the cache's own serialise and
 * decode, so the result equals what the cache will hold. Elements that fail are skipped, and the
 * rest keep their order.
 */
#include "notifications/ServiceAnswer.h"
#include "notifications/CacheRecords.h"
#include "notifications/SafeJson.h"

#include <cmath>

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        bool isUsableId (const juce::var& id)
        {
            // Integers are taken as they are. Doubles, booleans and other kinds are refused, and a
            // string must have 1 to maxIdLength characters.
            if (id.isInt() || id.isInt64())
                return true;

            return id.isString() && id.toString().isNotEmpty() && id.toString().length() <= ServiceAnswer::maxIdLength;
        }

        // A time as whole milliseconds: a float would read as 1970 where the rows parse it as an integer.
        std::optional<juce::var> readTime (const juce::var& time)
        {
            if (time.isInt() || time.isInt64())
                return time;

            if (time.isDouble())
            {
                const double value = time;
                constexpr double limit = 9007199254740992.0; // 2^53: every integer below is exact

                // Only a finite whole number below 2^53 in size is kept: 1700000000000.0 becomes
                // that integer, while 1.5 and infinity are dropped.
                if (std::isfinite (value) && std::floor (value) == value && std::abs (value) < limit)
                    return juce::var ((juce::int64) value);
            }

            if (time.isString())
            {
                const auto text = time.toString().trim();
                const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

                // After trimming, at most 18 digits with an optional leading minus are taken, so
                // the value fits a 64-bit integer: "-42" gives -42, while "1.0" and "12a" are
                // dropped.
                if (digits.isNotEmpty() && digits.length() <= 18 && digits.containsOnly ("0123456789"))
                    return juce::var (text.getLargeIntValue());
            }

            // nullopt makes readElement leave the property out.
            return std::nullopt;
        }

        // The spelling of "id" whose value the fields hold: keys ignore case and the later spelling wins.
        juce::Identifier idPropertyName (const juce::var& element)
        {
            juce::Identifier name ("id");

            if (auto* object = element.getDynamicObject())
                for (auto& property : object->getProperties())
                    if (property.name.toString().equalsIgnoreCase ("id"))
                        name = property.name;

            return name;
        }

        juce::var clipped (const juce::var& value, int maxLength)
        {
            if (value.isString() && value.toString().length() > maxLength)
                return value.toString().substring (0, maxLength);

            return value;
        }
    }

    std::optional<Notification> ServiceAnswer::readElement (const juce::var& element)
    {
        auto* object = element.getDynamicObject();

        if (object == nullptr || element.isArray())
            return std::nullopt;

        if (! isUsableId (element.getProperty (idPropertyName (element), {})))
            return std::nullopt;

        auto copy = std::make_unique<juce::DynamicObject>();

        for (auto& property : object->getProperties())
        {
            const auto name = property.name.toString();

            if (name.equalsIgnoreCase ("publicationTime"))
            {
                // An unreadable time leaves the property out rather than storing it.
                if (auto time = readTime (property.value))
                    copy->setProperty (property.name, *time);
            }
            else if (name.equalsIgnoreCase ("title"))
                copy->setProperty (property.name, clipped (property.value, maxTitleLength));
            else if (name.equalsIgnoreCase ("body"))
                copy->setProperty (property.name, clipped (property.value, maxBodyLength));
            else
                copy->setProperty (property.name, property.value);
        }

        // Read back as the cache will hold it: JUCE writes doubles with at most 15 decimals, so a number can come
        // back a little different once, and the cache would otherwise be rewritten at every opening.
        auto stored = decodeSyncRecord (serialiseNotification (Notification (juce::var (copy.release()))));

        // The id is checked again on the stored form, so only elements whose id survives the round
        // trip are kept.
        if (! isUsableId (stored.json.getProperty (idPropertyName (stored.json), {})))
            return std::nullopt;

        return stored;
    }

    std::optional<juce::Array<Notification>> ServiceAnswer::parse (const juce::String& text)
    {
        const auto parsed = parseShallowJson (text);

        // Anything but an array, including unsafe or invalid text, is not a list.
        if (! parsed.isArray())
            return std::nullopt;

        juce::Array<Notification> notifications;

        for (auto& element : *parsed.getArray())
            if (auto notification = readElement (element))
                notifications.add (*notification);

        return notifications;
    }
}
