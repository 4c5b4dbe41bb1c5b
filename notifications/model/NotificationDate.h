#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ZelkAudio::PluginNotifications
{
    /** A notification's "publicationTime" as milliseconds since 1970, read like the C function atoll (leading
        blanks and a sign allowed, reading stops at the first non-digit, no digits read as 0), except that a value
        too large for 64 bits saturates instead of overflowing. */
    juce::int64 readPublicationTime (const juce::String& text);

    /** The date a row shows for a "publicationTime": day, short English month and year in the local time zone
        ("14 Nov 2023"). A time outside the years 1000 to 9999 has no date worth showing and gives an empty text. */
    juce::String formatPublicationDate (const juce::String& publicationTime);
}
