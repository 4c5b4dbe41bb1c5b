/*
 * Splits a URI reference into scheme, authority, path, query and fragment, joins such parts back
 * into text, and resolves a reference against a base address. resolve parses both texts and takes
 * each part of the target from the reference or from the base, depending on which of the
 * reference's parts are present. It cleans the path with removeDotSegments, using merge first when
 * the reference path is relative, and builds the result with toString. All work is on the bytes as
 * given.
 */
#include "notifications/model/UriReference.h"

#include <algorithm>

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        // A prefix longer than text never matches, because the compared length is cut to the
        // text's size.
        bool startsWith (const std::string& text, const char* prefix)
        {
            return text.compare (0, std::char_traits<char>::length (prefix), prefix) == 0;
        }

        // Drops the last segment of the output and the "/" before it.
        void dropLastSegment (std::string& output)
        {
            // Without any "/" the whole output is erased: "a/b/c" becomes "a/b", while "/a" and
            // "abc" both become "".
            const auto slash = output.rfind ('/');
            output.erase (slash == std::string::npos ? 0 : slash);
        }

        // RFC 3986 section 5.2.3.
        std::string merge (const UriReference& base, const std::string& referencePath)
        {
            if (base.authority.has_value() && base.path.empty())
                return "/" + referencePath;

            // The reference replaces everything after the base path's last "/": "/a/b/c" with "d"
            // gives "/a/b/d". A base path without "/", such as "c", gives just the reference.
            const auto slash = base.path.rfind ('/');
            return slash == std::string::npos ? referencePath : base.path.substr (0, slash + 1) + referencePath;
        }
    }

    UriReference UriReference::parse (const std::string& text)
    {
        UriReference parts;
        size_t position = 0;

        // A scheme exists only when a ":" comes before any "/", "?" or "#" and is not the first
        // character. So "a/b:c" and ":x" have none.
        const auto schemeEnd = text.find_first_of (":/?#");

        if (schemeEnd != std::string::npos && schemeEnd > 0 && text[schemeEnd] == ':')
        {
            parts.scheme = text.substr (0, schemeEnd);
            position = schemeEnd + 1;
        }

        // "//" at the current position opens an authority that runs to the next "/", "?" or "#" or
        // to the end. In "///x" the authority is present but empty.
        if (text.compare (position, 2, "//") == 0)
        {
            const auto authorityEnd = std::min (text.find_first_of ("/?#", position + 2), text.size());
            parts.authority = text.substr (position + 2, authorityEnd - position - 2);
            position = authorityEnd;
        }

        // The path is always set, possibly empty, and runs up to "?" or "#".
        const auto pathEnd = std::min (text.find_first_of ("?#", position), text.size());
        parts.path = text.substr (position, pathEnd - position);
        position = pathEnd;

        if (position < text.size() && text[position] == '?')
        {
            // The query runs up to "#" and is stored without its "?".
            const auto queryEnd = std::min (text.find ('#', position), text.size());
            parts.query = text.substr (position + 1, queryEnd - position - 1);
            position = queryEnd;
        }

        // Anything left here starts with "#", because the path stopped at "?" or "#" and the query
        // stopped at "#". The fragment is the text after it.
        if (position < text.size())
            parts.fragment = text.substr (position + 1);

        return parts;
    }

    // Each present part gets its delimiter back, so toString after parse gives the same text. A
    // present but empty part still writes its delimiter, as a trailing "?" for an empty query.
    std::string UriReference::toString() const
    {
        std::string text;

        if (scheme)
            text += *scheme + ":";

        if (authority)
            text += "//" + *authority;

        text += path;

        if (query)
            text += "?" + *query;

        if (fragment)
            text += "#" + *fragment;

        return text;
    }

    // Moves segments from input to output one at a time. "/a/b/../c/./d" moves "/a" and "/b",
    // drops "/b" for "/../", moves "/c", skips "/./" and moves "/d", giving "/a/c/d".
    std::string UriReference::removeDotSegments (std::string input)
    {
        std::string output;

        while (! input.empty())
        {
            if (startsWith (input, "../"))
                input.erase (0, 3);
            else if (startsWith (input, "./"))
                input.erase (0, 2);
            else if (startsWith (input, "/./"))
                input.erase (0, 2);
            else if (input == "/.")
                input = "/";
            else if (startsWith (input, "/../"))
            {
                // Erasing three characters keeps the "/" before the next segment. With an empty
                // output, ".." cannot climb above the root.
                input.erase (0, 3);
                dropLastSegment (output);
            }
            else if (input == "/..")
            {
                // A final "/.." leaves a trailing slash: "/a/b/.." gives "/a/".
                input = "/";
                dropLastSegment (output);
            }
            else if (input == "." || input == "..")
                input.clear();
            else
            {
                // The first segment, with the "/" before it when there is one, moves to the output.
                const auto end = std::min (input.find ('/', 1), input.size());
                // The search starts at index 1 to skip a leading "/", so "/a/b" moves "/a" and
                // leaves "/b".
                output += input.substr (0, end);
                input.erase (0, end);
            }
        }

        return output;
    }

    // The first present part of the reference decides. A scheme makes every part the reference's,
    // and an authority keeps only base's scheme. Otherwise base's scheme and authority stay and
    // the path decides. The fragment is never the base's.
    std::string UriReference::resolve (const std::string& baseText, const std::string& referenceText)
    {
        const auto base = parse (baseText);
        const auto reference = parse (referenceText);
        UriReference target;

        if (reference.scheme)
        {
            target.scheme = reference.scheme;
            target.authority = reference.authority;
            target.path = removeDotSegments (reference.path);
            target.query = reference.query;
        }
        else
        {
            if (reference.authority)
            {
                target.authority = reference.authority;
                target.path = removeDotSegments (reference.path);
                target.query = reference.query;
            }
            else
            {
                if (reference.path.empty())
                {
                    target.path = base.path;
                    target.query = reference.query ? reference.query : base.query;
                }
                else
                {
                    target.path = removeDotSegments (startsWith (reference.path, "/") ? reference.path
                                                                                      : merge (base, reference.path));
                    target.query = reference.query;
                }

                target.authority = base.authority;
            }

            target.scheme = base.scheme;
        }

        target.fragment = reference.fragment;
        return target.toString();
    }
}
