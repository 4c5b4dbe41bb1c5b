/*
 * Reads a "publicationTime" text into milliseconds without overflowing, and turns it into a shown
 * date only when it falls inside the four-digit years.
 */
#include "NotificationDate.h"

#include <limits>

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        // 2 January 1000 and 30 December 9999 (UTC): a day inside the four-digit years on either side, so that no
        // time zone can carry a date out of them.
        constexpr juce::int64 earliestShownMs = -30610137600000LL;
        constexpr juce::int64 latestShownMs = 253402128000000LL;
    }

    juce::int64 readPublicationTime (const juce::String& text)
    {
        auto p = text.getCharPointer();

        // The same blanks that isspace accepts in the C locale.
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');

        constexpr auto limit = std::numeric_limits<juce::int64>::max();
        juce::int64 value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const auto digit = (juce::int64) (*p - '0');

            // The same test as value * 10 + digit > limit, done without overflowing. Example:
            // "-9223372036854775808" saturates at the last digit and still gives the smallest
            // int64.
            if (value > (limit - digit) / 10)
                return negative ? std::numeric_limits<juce::int64>::min() : limit;

            value = value * 10 + digit;
        }

        return negative ? -value : value;
    }

    juce::String formatPublicationDate (const juce::String& publicationTime)
    {
        const auto ms = readPublicationTime (publicationTime);

        // Inside this range juce::Time prints a four-digit year in any time zone.
        if (ms < earliestShownMs || ms > latestShownMs)
            return {};

        return juce::Time (ms).toString (true, false);
    }
}
