// Reading the service's answer: which elements become notifications, and which answers are no list at all.

#include "NotificationTestSupport.h"

#include "notifications/model/CacheFile.h"
#include "notifications/model/NotificationPictures.h"
#include "notifications/model/ServiceAnswer.h"

#include <cstring>

using namespace NotificationTestSupport;

TEST (ServiceAnswer, KeepsOnlyElementsWithAStableId)
{
    // Each element is judged on its own: anything that is not an object, or whose id is missing,
    // empty, an object, an array, null, a boolean or a fraction, is dropped without failing the
    // whole answer.
    const auto answer = ServiceAnswer::parse (R"([
        {"id": "a", "title": "kept"},
        {"id": 42, "title": "integer id, kept"},
        {"id": {"x": 1}, "title": "object id"},
        {"id": [1], "title": "array id"},
        {"id": null, "title": "null id"},
        {"id": "", "title": "empty id"},
        {"id": 1.5, "title": "float id"},
        {"id": true, "title": "boolean id"},
        {"title": "no id"},
        ["an", "array"],
        "text", 12, null, true,
        {"ID": "b", "title": "capital key, kept"}
    ])");

    ASSERT_TRUE (answer.has_value());
    // The integer 42 comes back as the text "42", and "ID" counts as the id because field names
    // are matched without case.
    EXPECT_EQ (idsOf (*answer), juce::StringArray ({ "a", "42", "b" }));

    // One character over ServiceAnswer::maxIdLength; dropping that character gives an id of
    // exactly the limit, so the bound is inclusive.
    const auto longId = juce::String::repeatedString ("i", ServiceAnswer::maxIdLength + 1);
    // An over-long id drops the whole element rather than being clipped as titles and bodies are
    // below.
    EXPECT_TRUE (ServiceAnswer::parse ("[{\"id\": \"" + longId + "\"}]")->isEmpty());
    EXPECT_EQ (ServiceAnswer::parse ("[{\"id\": \"" + longId.dropLastCharacters (1) + "\"}]")->size(), 1);
}

TEST (ServiceAnswer, TimesAreWholeMillisecondsAndLongTextsAreClipped)
{
    // time is spliced into the JSON as it stands, so the quoted cases carry their own quotes;
    // expected is the stored text, and empty means the field was left out.
    struct Case { const char* time; const char* expected; };
    // For example, 1.7e12 is the whole number 1,700,000,000,000 and is kept; 1e300 is whole too
    // but lies far beyond a 64-bit millisecond count, so it goes, as does a number given as text
    // that is not digits.
    const Case cases[] = {
        { "1700000000123", "1700000000123" },
        { "1700000000123.0", "1700000000123" },   // a float that is whole
        { "1.7e12", "1700000000000" },
        { "\"1700000000123\"", "1700000000123" },
        { "1700000000123.5", "" },                 // not whole: left out rather than read as 1970
        { "1e300", "" },
        { "\"yesterday\"", "" },
        { "{}", "" },
    };

    for (auto& c : cases)
    {
        const auto answer = ServiceAnswer::parse (juce::String ("[{\"id\":\"t\",\"publicationTime\":") + c.time + "}]");
        // A bad time never costs the element, only the field: every case must still give exactly
        // one notification.
        ASSERT_EQ (answer->size(), 1) << c.time;
        EXPECT_EQ ((*answer)[0].get ("publicationTime"), c.expected) << c.time;
    }

    const auto longTitle = juce::String::repeatedString ("T", 5000);
    const auto longBody = juce::String::repeatedString ("B", 50000);
    const auto clipped = ServiceAnswer::parse ("[{\"id\":\"c\",\"title\":\"" + longTitle + "\",\"body\":\"" + longBody + "\"}]");
    // Titles and bodies longer than their limits are cut to exactly maxTitleLength and
    // maxBodyLength characters rather than dropped.
    EXPECT_EQ ((*clipped)[0].get ("title").length(), ServiceAnswer::maxTitleLength);
    EXPECT_EQ ((*clipped)[0].get ("body").length(), ServiceAnswer::maxBodyLength);
}

TEST (ServiceAnswer, AnythingButAnArrayIsNoList)
{
    // A hundred thousand nested empty arrays; this must come back as no list, like the malformed
    // answers beside it.
    const juce::String deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);

    // An object, a bare number, an HTML page, empty text and a string whose content looks like an
    // array: none is a top-level array, so each is no list at all.
    for (auto& text : { juce::String ("{\"id\":\"a\"}"), juce::String ("12"), juce::String ("<html>oops</html>"),
                        juce::String(), juce::String ("\"[]\""), deep })
        EXPECT_FALSE (ServiceAnswer::parse (text).has_value()) << text.substring (0, 40);

    // An empty array is a list, just one with nothing in it, which differs from an answer that
    // could not be read.
    EXPECT_TRUE (ServiceAnswer::parse ("[]")->isEmpty());
}

TEST (ServiceAnswer, TextBeyondTheBasicPlaneSurvivesTheCache)
{
    // An emoji, a bell and a lone escaped surrogate, as a service might send them.
    const auto text = juce::String (juce::CharPointer_UTF8 ("[{\"id\": \"smile-\xf0\x9f\x98\x80\", \"title\": \"ding\x07 \\ud83d\\ude00 \\ud800!\"}]"));
    const auto answer = ServiceAnswer::parse (text);
    ASSERT_EQ (answer->size(), 1);

    const auto& n = (*answer)[0];
    EXPECT_EQ (n.get ("id"), juce::String (juce::CharPointer_UTF8 ("smile-\xf0\x9f\x98\x80")));
    // The expected title shows the bell removed, the escaped pair joined into the same character
    // as the id's, and the lone escape replaced rather than kept.
    EXPECT_EQ (n.get ("title"), juce::String (juce::CharPointer_UTF8 ("ding \xf0\x9f\x98\x80 \xef\xbf\xbd!")));

    // Serialising and decoding again must give the same id and byte-for-byte the same record.
    const auto back = decodeSyncRecord (serialiseNotification (n));
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->get ("id"), n.get ("id"));
    EXPECT_EQ (serialiseNotification (*back), serialiseNotification (n));
}

TEST (ServiceAnswer, ASecondParseOfTheSameAnswerIsTheSameRecord)
{
    // metaJson and score are not among the fields the views use, so they only check that dropping
    // them is repeatable too.
    const juce::String text = R"([{"id": "a", "publicationTime": 1.7e12, "title": "x", "metaJson": {"k": [1, 2]},
                                    "score": 8500000001.56e-13}])";
    const auto first = ServiceAnswer::parse (text);
    const auto second = ServiceAnswer::parse (text);

    // Two parses of the same text must give identical records.
    EXPECT_EQ (serialiseNotification ((*first)[0]), serialiseNotification ((*second)[0]));

    // And the cache gives back exactly the record it was given, also for a number JUCE writes with lost digits.
    const auto record = serialiseNotification ((*first)[0]);
    // value() throws if decoding fails, which fails the test.
    EXPECT_EQ (serialiseNotification (decodeSyncRecord (record).value()), record);
}

TEST (ServiceAnswer, KeepsOnlyWhatTheViewsUse)
{
    // 1 MiB of text, used both as a field value and as a field name, to show that unused fields go
    // whatever their size.
    const auto huge = juce::String::repeatedString ("m", 1 << 20);
    const auto longLink = "https://example.test/" + juce::String::repeatedString ("p", 2048 - 21);
    // maxPictureBase64Length / 4 copies of the four-character "QUJD" give exactly
    // maxPictureBase64Length characters; four more tip it over.
    const auto longPicture = juce::String::repeatedString ("QUJD", maxPictureBase64Length / 4);

    struct Case { const char* name; juce::String element; juce::String kept; };
    const Case cases[] = {
        { "unused fields go, however long",
          R"({"id":"a","publicationTime":5,"productId":"p","title":"t","body":"b","url":"https://x.test/",
              "metaJson":")" + huge + R"(","imageBase64":"QUJD","extra":{"deep":[1,2]},")" + huge + R"(":1})",
          R"({"id":"a","publicationTime":5,"title":"t","body":"b","url":"https://x.test/","imageBase64":"QUJD"})" },
        { "names ignore case, the later spelling wins",
          R"({"ID":"x","Id":"a","TITLE":"t","Body":"b"})", R"({"id":"a","title":"t","body":"b"})" },
        { "texts must be strings", R"({"id":"a","title":5,"body":{"x":1},"url":null,"imageBase64":[1]})", R"({"id":"a"})" },
        { "the longest link a row opens stays", R"({"id":"a","url":")" + longLink + R"("})",
          R"({"id":"a","url":")" + longLink + R"("})" },
        { "a longer link goes rather than being cut", R"({"id":"a","url":")" + longLink + R"(x"})", R"({"id":"a"})" },
        { "the longest picture text a row decodes stays", R"({"id":"a","imageBase64":")" + longPicture + R"("})",
          R"({"id":"a","imageBase64":")" + longPicture + R"("})" },
        { "a longer picture text goes", R"({"id":"a","imageBase64":")" + longPicture + R"(QUJD"})", R"({"id":"a"})" },
        { "a picture text that is no Base64 goes", R"({"id":"a","imageBase64":"QU JD\u0001\u00e9"})", R"({"id":"a"})" },
    };

    for (auto& c : cases)
    {
        const auto answer = ServiceAnswer::parse ("[" + c.element + "]");
        ASSERT_TRUE (answer.has_value()) << c.name;
        ASSERT_EQ (answer->size(), 1) << c.name;
        // Both sides are written by JSON::toString, so the kept object must also hold its fields
        // in the order of the expected text.
        EXPECT_EQ (juce::JSON::toString ((*answer)[0].json, true), juce::JSON::toString (juce::JSON::parse (c.kept), true))
            << c.name;
    }
}

// ServiceAnswer::parse and decodeSyncRecord must agree element by element on what is kept; a bad
// publicationTime drops only that field, not the element.
TEST (ServiceAnswer, TheAnswerAndTheCacheDropTheSameElements)
{
    struct Case { const char* element; bool kept; };
    const Case cases[] = {
        { R"({"id":"a","title":"t"})", true },
        { R"({"id":7})", true },
        { R"({"title":"no id"})", false },
        { R"({"id":""})", false },
        { R"({"id":{"x":1}})", false },
        { R"({"id":1.5})", false },
        { R"(["an","array"])", false },
        { R"("text")", false },
        { R"(null)", false },
        { R"({"id":"a","publicationTime":"soon"})", true },
    };

    for (auto& c : cases)
    {
        const auto answer = ServiceAnswer::parse ("[" + juce::String (c.element) + "]");
        // decodeSyncRecord gets the element's bytes alone, without the surrounding array brackets.
        const auto cached = decodeSyncRecord (juce::MemoryBlock (c.element, std::strlen (c.element)));

        ASSERT_TRUE (answer.has_value()) << c.element;
        EXPECT_EQ (answer->size() == 1, c.kept) << c.element;
        EXPECT_EQ (cached.has_value(), c.kept) << c.element;

        // Where both keep the element, they must also produce the same record.
        if (c.kept && cached.has_value() && answer->size() == 1)
            EXPECT_EQ (serialiseNotification (*cached), serialiseNotification ((*answer)[0])) << c.element;
    }
}

TEST (ServiceAnswer, WhatIsKeptOfTheLargestAnswerFitsOneCacheFile)
{
    // Written as JSON, a control character takes six bytes and a character beyond U+FFFF twelve: a 1 MiB answer
    // of such bodies would need over 6 MB of cache, which would never be read back.
    struct Case { const char* name; const char* unit; };
    const Case cases[] = { { "control characters", "\x01" }, { "characters beyond U+FFFF", "\xf0\x9f\x98\x80" } };

    for (auto& c : cases)
    {
        // The body is maxBodyLength characters, the most clipping lets through, each one of the
        // costly kind.
        const auto body = juce::String::repeatedString (juce::CharPointer_UTF8 (c.unit), ServiceAnswer::maxBodyLength);
        juce::StringArray elements;
        // Elements are added until the UTF-8 answer reaches 1 MiB less 50000 bytes; the + 1 counts
        // the joining comma.
        for (size_t bytes = 0; bytes < 1024 * 1024 - 50000;)
        {
            elements.add ("{\"id\":\"n" + juce::String (elements.size()) + "\",\"body\":\"" + body + "\"}");
            bytes += elements.strings.getLast().getNumBytesAsUTF8() + 1;
        }

        // A small one after those that no longer fit still does.
        elements.add (R"({"id":"last","title":"t"})");

        const auto answer = ServiceAnswer::parse ("[" + elements.joinIntoString (",") + "]");
        ASSERT_TRUE (answer.has_value()) << c.name;

        juce::Array<juce::MemoryBlock> records;
        for (auto& n : *answer)
            records.add (serialiseNotification (n));

        // Some but not all of the large elements are kept, and the small last one still follows
        // them, so parsing skips those that would overflow the cache rather than stopping there.
        EXPECT_GT (answer->size(), 1) << c.name;
        EXPECT_EQ (answer->getLast().get ("id"), "last") << c.name;
        // The joined records must fit within CacheFile::maxFileBytes.
        EXPECT_LE ((juce::int64) joinRecords (records).getSize(), CacheFile::maxFileBytes) << c.name;
    }
}
