#pragma once

// Names as they come from disks shared with older systems or written by broken tools: bytes that are not UTF-8,
// beside names that are UTF-8 although they look odd. Adjacent literals keep a hex escape from swallowing the
// letter after it.

#include <string>
#include <vector>

namespace hush::test
{
    struct ByteName
    {
        const char* what;
        std::string bytes;
    };

    inline const std::vector<ByteName> namesNotUtf8 = {
        { "Latin-1",                          "Voil\xe0 Tape" },
        { "Latin-1, lead byte C0",            "\xc0 la mode" },
        { "CP1252",                           "Deal 5\x80 Lead" },
        { "Mac Roman",                        "\x80" "ther Pad" },
        { "a lead byte before ASCII",         "bad \xc3" "A lead" },
        { "lone continuation bytes",          "\xbf\xbf lone" },
        { "a cut three-byte sequence",        "cut \xe2\x82" },
        { "a cut four-byte sequence",         "cut \xf0\x9f\x8e" },
        { "an overlong slash",                "over\xc0\xaf" "long" },
        { "an overlong three-byte slash",     "over\xe0\x80\xaf" "long" },
        { "an overlong four-byte slash",      "over\xf0\x80\x80\xaf" "long" },
        { "an overlong zero",                 "zero\xc0\x80" "here" },
        { "a high surrogate",                 "sur\xed\xa0\x80" "gate" },
        { "a low surrogate",                  "sur\xed\xbf\xbf" "gate" },
        { "a code point above U+10FFFF",      "big \xf4\x90\x80\x80" },
        { "lead byte F5",                     "big \xf5\x80\x80\x80" },
        { "bytes FF and FE",                  "\xff\xfe" " Pad" },
    };

    // Every name above, and forms that a hand-edited or foreign text holds more often than a name on disk.
    inline const std::vector<ByteName> textsNotUtf8 = [] {
        auto texts = namesNotUtf8;
        texts.push_back ({ "an overlong A (C1 81)",            "\xc1\x81" "c" });
        texts.push_back ({ "a surrogate pair encoded singly", "pair \xed\xa0\xbd\xed\xb8\x80" });
        texts.push_back ({ "a lone continuation byte",        "lone \x80 byte" });
        return texts;
    }();

    /** JUCE writes only UTF-8, so other bytes are put into what it wrote afterwards: every occurrence of a stand-in
        (ASCII of the same length, found at least once) is replaced by the bytes. */
    inline std::string withStandInReplaced (std::string written, const std::string& standIn, const std::string& bytes)
    {
        if (standIn.size() != bytes.size() || written.find (standIn) == std::string::npos)
            return {};

        for (auto at = written.find (standIn); at != std::string::npos; at = written.find (standIn, at + bytes.size()))
            written.replace (at, bytes.size(), bytes);

        return written;
    }

    inline const std::vector<ByteName> oddNamesThatAreUtf8 = {
        { "plain ASCII",                      "Plain Pad" },
        { "Latin small a with grave",         "Voil\xc3\xa0 Tape" },
        { "a control byte before A",          "bad \x03" "A lead" },
        { "an emoji",                         "\xf0\x9f\x8e\xb5 Notes" },
        { "the last code point",              "max \xf4\x8f\xbf\xbf" },
        { "around the surrogates",            "\xed\x9f\xbf \xee\x80\x80" },
        { "the smallest three-byte form",     "\xe0\xa0\x80 low" },
    };
}
