#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ZelkAudio::PluginNotifications
{
    /** The longest link a notification may open. */
    constexpr int maxNotificationLinkLength = 2048;

    /** The link of a notification as it may be handed to the desktop, or nothing. The text comes from the web
        service, so only an absolute http or https address with a plain host name or IP address (an optional port,
        no user name) is taken, made of the characters an address may contain (no blanks, quotes, backticks, '$',
        backslashes, angle brackets or control characters) and at most maxNotificationLinkLength long. The link
        keeps the text exactly: nothing is re-escaped on its way out. */
    std::optional<juce::URL> openableNotificationLink (const juce::String& text);
}
