// Reading the service's answer: which elements become notifications, and which answers are no list at all.

#include "NotificationTestSupport.h"

#include "notifications/CacheRecords.h"
#include "notifications/ServiceAnswer.h"

using namespace NotificationTestSupport;

TEST (ServiceAnswer, KeepsOnlyElementsWithAStableId)
{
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
    EXPECT_EQ (idsOf (*answer), juce::StringArray ({ "a", "42", "b" }));

    const auto longId = juce::String::repeatedString ("i", ServiceAnswer::maxIdLength + 1);
    EXPECT_TRUE (ServiceAnswer::parse ("[{\"id\": \"" + longId + "\"}]")->isEmpty());
    EXPECT_EQ (ServiceAnswer::parse ("[{\"id\": \"" + longId.dropLastCharacters (1) + "\"}]")->size(), 1);
}

TEST (ServiceAnswer, TimesAreWholeMillisecondsAndLongTextsAreClipped)
{
    struct Case { const char* time; const char* expected; };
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
        ASSERT_EQ (answer->size(), 1) << c.time;
        EXPECT_EQ ((*answer)[0].get ("publicationTime"), c.expected) << c.time;
    }

    const auto longTitle = juce::String::repeatedString ("T", 5000);
    const auto longBody = juce::String::repeatedString ("B", 50000);
    const auto clipped = ServiceAnswer::parse ("[{\"id\":\"c\",\"title\":\"" + longTitle + "\",\"body\":\"" + longBody + "\"}]");
    EXPECT_EQ ((*clipped)[0].get ("title").length(), ServiceAnswer::maxTitleLength);
    EXPECT_EQ ((*clipped)[0].get ("body").length(), ServiceAnswer::maxBodyLength);
}

TEST (ServiceAnswer, AnythingButAnArrayIsNoList)
{
    const juce::String deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);

    for (auto& text : { juce::String ("{\"id\":\"a\"}"), juce::String ("12"), juce::String ("<html>oops</html>"),
                        juce::String(), juce::String ("\"[]\""), deep })
        EXPECT_FALSE (ServiceAnswer::parse (text).has_value()) << text.substring (0, 40);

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
    EXPECT_EQ (n.get ("title"), juce::String (juce::CharPointer_UTF8 ("ding \xf0\x9f\x98\x80 \xef\xbf\xbd!")));

    const auto back = decodeSyncRecord (serialiseNotification (n));
    EXPECT_EQ (back.get ("id"), n.get ("id"));
    EXPECT_EQ (serialiseNotification (back), serialiseNotification (n));
}

TEST (ServiceAnswer, ASecondParseOfTheSameAnswerIsTheSameRecord)
{
    const juce::String text = R"([{"id": "a", "publicationTime": 1.7e12, "title": "x", "metaJson": {"k": [1, 2]},
                                    "score": 8500000001.56e-13}])";
    const auto first = ServiceAnswer::parse (text);
    const auto second = ServiceAnswer::parse (text);

    EXPECT_EQ (serialiseNotification ((*first)[0]), serialiseNotification ((*second)[0]));

    // And the cache gives back exactly the record it was given, also for a number JUCE writes with lost digits.
    const auto record = serialiseNotification ((*first)[0]);
    EXPECT_EQ (serialiseNotification (decodeSyncRecord (record)), record);
}
