// Resolving the Location of a redirect against the address that answered: every example of RFC 3986 section 5.4,
// and the dot-segment removal on its own.

#include "notifications/model/UriReference.h"

#include <gtest/gtest.h>

using ZelkAudio::PluginNotifications::UriReference;

TEST (UriReference, ResolvesTheNormalAndAbnormalExamplesOfRfc3986)
{
    // The base address of RFC 3986's examples; every target below is the RFC's own expected
    // result.
    const std::string base = "http://a/b/c/d;p?q";

    struct Case { const char* reference; const char* target; };
    // A reference with a scheme, such as "g:h" or "http:g", is taken as it stands, even when the
    // scheme matches the base's.
    const Case cases[] = {
        // Normal examples.
        { "g:h", "g:h" }, { "g", "http://a/b/c/g" }, { "./g", "http://a/b/c/g" }, { "g/", "http://a/b/c/g/" },
        { "/g", "http://a/g" }, { "//g", "http://g" }, { "?y", "http://a/b/c/d;p?y" }, { "g?y", "http://a/b/c/g?y" },
        { "#s", "http://a/b/c/d;p?q#s" }, { "g#s", "http://a/b/c/g#s" }, { "g?y#s", "http://a/b/c/g?y#s" },
        { ";x", "http://a/b/c/;x" }, { "g;x", "http://a/b/c/g;x" }, { "g;x?y#s", "http://a/b/c/g;x?y#s" },
        { "", "http://a/b/c/d;p?q" }, { ".", "http://a/b/c/" }, { "./", "http://a/b/c/" }, { "..", "http://a/b/" },
        { "../", "http://a/b/" }, { "../g", "http://a/b/g" }, { "../..", "http://a/" }, { "../../", "http://a/" },
        { "../../g", "http://a/g" },

        // Abnormal examples: more ".." than segments, dots inside names, dots in a query or fragment.
        { "../../../g", "http://a/g" }, { "../../../../g", "http://a/g" }, { "/./g", "http://a/g" },
        { "/../g", "http://a/g" }, { "g.", "http://a/b/c/g." }, { ".g", "http://a/b/c/.g" },
        { "g..", "http://a/b/c/g.." }, { "..g", "http://a/b/c/..g" }, { "./../g", "http://a/b/g" },
        { "./g/.", "http://a/b/c/g/" }, { "g/./h", "http://a/b/c/g/h" }, { "g/../h", "http://a/b/c/h" },
        { "g;x=1/./y", "http://a/b/c/g;x=1/y" }, { "g;x=1/../y", "http://a/b/c/y" },
        { "g?y/./x", "http://a/b/c/g?y/./x" }, { "g?y/../x", "http://a/b/c/g?y/../x" },
        { "g#s/./x", "http://a/b/c/g#s/./x" }, { "g#s/../x", "http://a/b/c/g#s/../x" },
        { "http:g", "http:g" },
    };

    // The reference is quoted in the message, so a failure on the empty reference still shows
    // which case it was.
    for (auto& c : cases)
        EXPECT_EQ (UriReference::resolve (base, c.reference), c.target) << '"' << c.reference << '"';
}

TEST (UriReference, ResolvesAgainstABaseWithoutPathOrQuery)
{
    struct Case { const char* base; const char* reference; const char* target; };
    // With an authority and no path, "listNotifications" is joined after a "/"; a query reference
    // replaces the base's whole query rather than adding to it; "//other.example" keeps only the
    // base's scheme.
    const Case cases[] = {
        { "http://127.0.0.1:8765", "listNotifications", "http://127.0.0.1:8765/listNotifications" },
        { "http://127.0.0.1:8765", "?page=2", "http://127.0.0.1:8765?page=2" },
        { "https://service.example/api/list?a=1&b=2", "?page=2", "https://service.example/api/list?page=2" },
        { "https://service.example/api/list?a=1", "", "https://service.example/api/list?a=1" },
        { "https://service.example/api/list", "//other.example", "https://other.example" },
    };

    for (auto& c : cases)
        EXPECT_EQ (UriReference::resolve (c.base, c.reference), c.target) << c.base << " + " << c.reference;
}

TEST (UriReference, RemovesDotSegments)
{
    struct Case { const char* path; const char* kept; };
    // ".." cannot climb above the root, so "/.." gives "/"; an empty segment is a segment, so in
    // "/a//../b" the ".." removes the empty one and leaves "/a/b"; a relative "..", with nothing
    // before it, leaves nothing.
    const Case cases[] = {
        { "/a/b/c/./../../g", "/a/g" }, { "mid/content=5/../6", "mid/6" }, { "/..", "/" }, { "/.", "/" },
        { "..", "" }, { "/a/..", "/" }, { "/a//../b", "/a/b" }, { "", "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (UriReference::removeDotSegments (c.path), c.kept) << c.path;
}
