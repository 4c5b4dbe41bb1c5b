#include "NotificationLink.h"

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        bool isLetterOrDigit (juce::juce_wchar c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        }

        // The characters an address may hold unescaped (unreserved, reserved and '%'), less '$': the link goes on
        // to xdg-open, a shell script, and from there to other programs, so nothing that a shell would expand
        // (quotes, backticks, '$', blanks) may travel with it. A real link escapes these.
        bool isAddressCharacter (juce::juce_wchar c)
        {
            return isLetterOrDigit (c) || juce::String ("-._~:/?#[]@!&()*+,;=%").containsChar (c);
        }

        bool isHostName (const juce::String& host)
        {
            if (host.isEmpty())
                return false;

            if (host.startsWithChar ('['))
                return host.endsWithChar (']') && host.length() > 2
                       && host.substring (1, host.length() - 1).containsOnly ("0123456789abcdefABCDEF:.");

            for (auto c : host)
                if (! (isLetterOrDigit (c) || c == '-' || c == '.'))
                    return false;

            // A leading '-' could read as an option to a program that takes the host on its own.
            return ! host.startsWithChar ('-') && ! host.startsWithChar ('.');
        }

        bool isAuthority (const juce::String& authority)
        {
            // An IPv6 literal holds colons of its own: the port follows its closing bracket.
            int portStart = authority.indexOfChar (':');

            if (authority.startsWithChar ('['))
            {
                const auto close = authority.indexOfChar (']');

                if (close < 0)
                    return false;

                portStart = authority.indexOfChar (close, ':');
            }

            if (portStart < 0)
                return isHostName (authority);

            const auto port = authority.substring (portStart + 1);
            return isHostName (authority.substring (0, portStart))
                   && port.isNotEmpty() && port.length() <= 5 && port.containsOnly ("0123456789");
        }
    }

    std::optional<juce::URL> openableNotificationLink (const juce::String& text)
    {
        if (text.isEmpty() || text.length() > maxNotificationLinkLength)
            return std::nullopt;

        for (auto c : text)
            if (! isAddressCharacter (c))
                return std::nullopt;

        const auto lower = text.toLowerCase();
        const int schemeLength = lower.startsWith ("https://") ? 8 : lower.startsWith ("http://") ? 7 : 0;

        if (schemeLength == 0)
            return std::nullopt;

        const auto rest = text.substring (schemeLength);
        const auto authorityEnd = rest.indexOfAnyOf ("/?#");
        const auto authority = authorityEnd < 0 ? rest : rest.substring (0, authorityEnd);

        if (! isAuthority (authority))
            return std::nullopt;

        return juce::URL::createWithoutParsing (text);
    }
}
