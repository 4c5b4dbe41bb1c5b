#pragma once

#include <optional>
#include <string>

namespace ZelkAudio::PluginNotifications
{
    /** A URI reference in its five parts, and the resolution of a reference against the address it came from, as
        RFC 3986 section 5 defines them: how a relative Location of a redirect ("?page=2", "../list", "//host/x")
        becomes the address to go to. Bytes in, bytes out: no part is decoded or checked here. */
    struct UriReference
    {
        std::optional<std::string> scheme;
        std::optional<std::string> authority;
        std::string path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;

        /** The parts of any text, as the regular expression of RFC 3986 appendix B splits it. */
        static UriReference parse (const std::string& text);

        /** The parts put together again (RFC 3986 section 5.3). */
        std::string toString() const;

        /** The target of reference seen from base (RFC 3986 section 5.2.2, strict: a reference with a scheme is
            absolute even when the scheme is base's). */
        static std::string resolve (const std::string& base, const std::string& reference);

        /** The path without its "." and ".." segments (RFC 3986 section 5.2.4). */
        static std::string removeDotSegments (std::string path);
    };
}
