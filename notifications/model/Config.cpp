/*
 * Decides which service addresses a client may use: https to any host, or http only to localhost,
 * [::1] or a dotted 127.x.x.x address. isValid and builtInServiceUrl both rest on
 * isAcceptableServiceUrl. When the build defines no address, the macro falls back to an empty
 * string, which fails that test.
 */
#include "notifications/model/Config.h"

#ifndef HUSH_NOTIFICATION_SERVICE_URL
 #define HUSH_NOTIFICATION_SERVICE_URL ""
#endif

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        bool isLoopbackHost (const juce::String& host)
        {
            if (host.equalsIgnoreCase ("localhost") || host == "[::1]")
                return true;

            // 127.0.0.0/8, written as four decimal parts.
            juce::StringArray parts;
            parts.addTokens (host, ".", {});

            if (parts.size() != 4 || parts[0] != "127")
                return false;

            for (auto& part : parts)
                if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
                    return false;

            return true;
        }
    }

    bool Config::isAcceptableServiceUrl (const juce::URL& url)
    {
        const auto text = url.toString (false);

        // Control characters, spaces and quotes never belong in an address given to the network library.
        for (auto c : text)
            if (c <= ' ' || c == '"' || c == '\\' || c == 0x7f)
                return false;

        // Without "://", fromFirstOccurrenceOf gives empty text, so the authority is empty and the
        // address is refused.
        const auto scheme = text.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
        const auto rest = text.fromFirstOccurrenceOf ("://", false, false);
        const auto authority = rest.substring (0, rest.indexOfAnyOf ("/?#") < 0 ? rest.length() : rest.indexOfAnyOf ("/?#"));

        // A user part ("a@b") makes the host the text after the last '@'; no address of ours has one.
        if (authority.isEmpty() || authority.containsChar ('@'))
            return false;

        juce::String host;
        // A bracketed IPv6 host keeps its closing bracket so that "[::1]" matches isLoopbackHost;
        // otherwise the port after ':' is cut off, so "example.com:8443" gives "example.com".
        if (authority.startsWithChar ('['))
            host = authority.upToFirstOccurrenceOf ("]", true, false);
        else
            host = authority.upToFirstOccurrenceOf (":", false, false);

        if (host.isEmpty())
            return false;

        if (scheme == "https")
            return true;

        return scheme == "http" && isLoopbackHost (host);
    }

    bool Config::isValid() const
    {
        return productId.isNotEmpty()
            && companyName.isNotEmpty()
            && panelAspectRatio > 0.0f
            && dataFolder.getFullPathName().isNotEmpty()
            && serviceUrl.toString (true).isNotEmpty()
            && isAcceptableServiceUrl (serviceUrl);
    }

    juce::URL Config::builtInServiceUrl()
    {
        const juce::URL url (juce::String::fromUTF8 (HUSH_NOTIFICATION_SERVICE_URL));
        return isAcceptableServiceUrl (url) ? url : juce::URL();
    }
}
