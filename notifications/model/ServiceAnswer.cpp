#include "notifications/model/ServiceAnswer.h"
#include "notifications/model/CacheFile.h"
#include "notifications/model/NotificationLink.h"
#include "notifications/model/NotificationPictures.h"
#include "notifications/model/SafeJson.h"

#include <cmath>

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        bool isUsableId (const juce::var& id)
        {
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

                if (std::isfinite (value) && std::floor (value) == value && std::abs (value) < limit)
                    return juce::var ((juce::int64) value);
            }

            if (time.isString())
            {
                const auto text = time.toString().trim();
                const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

                if (digits.isNotEmpty() && digits.length() <= 18 && digits.containsOnly ("0123456789"))
                    return juce::var (text.getLargeIntValue());
            }

            return std::nullopt;
        }

        std::optional<juce::var> readText (const juce::var& text, int maxLength)
        {
            if (! text.isString())
                return std::nullopt;

            const auto value = text.toString();
            return juce::var (value.length() > maxLength ? value.substring (0, maxLength) : value);
        }

        // A link longer than the rows open, or a picture text the row would not decode, is never used: it is not
        // kept rather than cut, which would make it a different link or a damaged picture.
        std::optional<juce::var> readLink (const juce::var& url)
        {
            if (url.isString() && url.toString().length() <= maxNotificationLinkLength)
                return url;

            return std::nullopt;
        }

        std::optional<juce::var> readPicture (const juce::var& base64)
        {
            if (! base64.isString())
                return std::nullopt;

            const auto text = base64.toString();

            if (text.getNumBytesAsUTF8() > (size_t) maxPictureBase64Length)
                return std::nullopt;

            for (auto* p = text.toRawUTF8(); *p != 0; ++p)
                if (! (juce::CharacterFunctions::isLetterOrDigit (*p) || *p == '+' || *p == '/' || *p == '='))
                    return std::nullopt;

            return base64;
        }
    }

    std::optional<Notification> ServiceAnswer::readElement (const juce::var& element)
    {
        auto* object = element.getDynamicObject();

        if (object == nullptr || element.isArray())
            return std::nullopt;

        // Names ignore case and, as in a notification's fields, the later of two spellings wins.
        juce::var id, time, title, body, url, picture;

        for (auto& property : object->getProperties())
        {
            const auto name = property.name.toString();

            if (name.equalsIgnoreCase ("id"))                   id = property.value;
            else if (name.equalsIgnoreCase ("publicationTime")) time = property.value;
            else if (name.equalsIgnoreCase ("title"))           title = property.value;
            else if (name.equalsIgnoreCase ("body"))            body = property.value;
            else if (name.equalsIgnoreCase ("url"))             url = property.value;
            else if (name.equalsIgnoreCase ("imageBase64"))     picture = property.value;
        }

        if (! isUsableId (id))
            return std::nullopt;

        // Only what the views use is kept: anything else would be carried through the cache, decoded at every
        // opening and compared at every answer for nothing.
        auto kept = std::make_unique<juce::DynamicObject>();
        kept->setProperty ("id", id);

        const std::pair<const char*, std::optional<juce::var>> optional[] = {
            { "publicationTime", readTime (time) },
            { "title", readText (title, maxTitleLength) },
            { "body", readText (body, maxBodyLength) },
            { "url", readLink (url) },
            { "imageBase64", readPicture (picture) },
        };

        for (auto& [name, value] : optional)
            if (value)
                kept->setProperty (name, *value);

        return Notification (juce::var (kept.release()));
    }

    std::optional<juce::Array<Notification>> ServiceAnswer::parse (const juce::String& text)
    {
        const auto parsed = parseShallowJson (text);

        if (! parsed.isArray())
            return std::nullopt;

        juce::Array<Notification> notifications;

        for (auto& element : *parsed.getArray())
            if (auto notification = readElement (element))
                notifications.add (std::move (*notification));

        return fitSyncFile (std::move (notifications));
    }
}
