// The framing of the two cache files, the "filter" record and the "sync" record, read from damaged or hostile
// bytes as well as from what the plug-in writes.

#include "NotificationTestSupport.h"

#include "notifications/model/CacheFile.h"
#include "notifications/model/LocalFilter.h"
#include "notifications/model/SafeJson.h"

#include <string>

using namespace NotificationTestSupport;

namespace
{
    juce::MemoryBlock lengthBytes (juce::uint64 length)
    {
        juce::MemoryBlock block;
        for (int i = 0; i < 8; ++i)
        {
            const auto byte = (juce::uint8) (length >> (8 * i));
            block.append (&byte, 1);
        }
        return block;
    }

    juce::MemoryBlock concat (std::initializer_list<juce::MemoryBlock> parts)
    {
        juce::MemoryBlock block;
        for (auto& part : parts)
            block.append (part.getData(), part.getSize());
        return block;
    }

    juce::MemoryBlock text (const char* s) { return { s, std::strlen (s) }; }
}

TEST (FilterFile, TheFourteenByteExampleReadsAndWritesBothWays)
{
    TemporaryFolder temp;
    const auto example = bytesOf ({ 6, 0, 0, 0, 0, 0, 0, 0, 0x61, 0x31, 0, 1, 0, 0 });

    LocalFilter filter (makeConfig (temp.folder));
    ASSERT_TRUE (filter.file.replaceWithData (example.getData(), example.getSize()));

    const auto entries = filter.readEntries();
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0].id, "a1");
    EXPECT_TRUE (entries[0].bubbleShown);
    EXPECT_FALSE (entries[0].read);
    EXPECT_FALSE (entries[0].dismissed);

    ASSERT_TRUE (filter.file.replaceWithText ({}));
    juce::Array<LocalFilter::Entry> toWrite;
    toWrite.add ({ "a1", true, false, false });
    filter.writeEntries (toWrite);

    juce::MemoryBlock written;
    ASSERT_TRUE (filter.file.loadFileAsData (written));
    EXPECT_EQ (written, example);
}

TEST (FilterFile, DamagedRecordsReadAsFarAsTheyGo)
{
    // No zero byte: all of it is the id; missing flag bytes read as false; a non-zero byte is true.
    EXPECT_EQ (LocalFilter::decodeEntry (text ("abc")).id, "abc");
    const auto partial = LocalFilter::decodeEntry (bytesOf ({ 'x', 0, 7 }));
    EXPECT_EQ (partial.id, "x");
    EXPECT_TRUE (partial.bubbleShown);
    EXPECT_FALSE (partial.read);
    EXPECT_FALSE (partial.dismissed);

    // Non-ASCII ids go through UTF-8 and still match.
    const LocalFilter::Entry umlaut { juce::String (juce::CharPointer_UTF8 ("gr\xc3\xbc\xc3\x9f-\xe2\x82\xac")), false, true, true };
    const auto back = LocalFilter::decodeEntry (LocalFilter::encodeEntry (umlaut));
    EXPECT_EQ (back.id, umlaut.id);
    EXPECT_TRUE (back.read && back.dismissed && ! back.bubbleShown);
}

TEST (SplitRecords, StopsAtEveryDamagedEndWithoutReadingPastIt)
{
    const auto two = concat ({ lengthBytes (3), text ("abc"), lengthBytes (0), lengthBytes (2), text ("de") });

    struct Case { const char* name; juce::MemoryBlock bytes; juce::StringArray expected; };
    const Case cases[] = {
        { "empty", {}, {} },
        { "1-byte tail", bytesOf ({ 1 }), {} },
        { "7-byte tail", bytesOf ({ 1, 0, 0, 0, 0, 0, 0 }), {} },
        { "records then a 1-byte tail", concat ({ two, bytesOf ({ 9 }) }), { "abc", "", "de" } },
        { "records then a 7-byte tail", concat ({ two, bytesOf ({ 1, 2, 3, 4, 5, 6, 7 }) }), { "abc", "", "de" } },
        { "length one past the end", concat ({ lengthBytes (4), text ("abc") }), {} },
        { "whole record, then one too long", concat ({ lengthBytes (1), text ("a"), lengthBytes (100), text ("bc") }), { "a" } },
        { "length 2^63", concat ({ lengthBytes (1ULL << 63), text ("abcdefgh") }), {} },
        { "length 2^64 - 8 (wraps the position back)", concat ({ lengthBytes (~0ULL - 7), text ("abcdefgh") }), {} },
        { "length 2^64 - 1", concat ({ lengthBytes (~0ULL), text ("abcdefgh") }), {} },
        { "zero-length records only", concat ({ lengthBytes (0), lengthBytes (0), lengthBytes (0) }), { "", "", "" } },
        { "the plug-in's own framing", two, { "abc", "", "de" } },
    };

    for (auto& c : cases)
    {
        // A copy of exactly the right size, so that the address sanitizer sees any read past the end.
        juce::HeapBlock<char> exact (c.bytes.getSize() + 1);
        if (c.bytes.getSize() > 0)
            std::memcpy (exact.get(), c.bytes.getData(), c.bytes.getSize());
        const juce::MemoryBlock input (exact.get(), c.bytes.getSize());

        juce::StringArray got;
        for (auto& record : splitRecords (input))
            got.add (record.toString());

        EXPECT_EQ (got, c.expected) << c.name;
    }
}

TEST (SplitRecords, ManyRecordsRoundTripThroughTheFraming)
{
    juce::Array<juce::MemoryBlock> records;
    for (int i = 0; i < 5000; ++i)
        records.add (juce::MemoryBlock (juce::String::repeatedString ("x", i % 40).toRawUTF8(), (size_t) (i % 40)));

    const auto joined = joinRecords (records);
    const auto back = splitRecords (joined);

    // Compared as bytes: JUCE's own comparison hands memcmp the null data of an empty block.
    auto bytes = [] (const juce::MemoryBlock& block)
    { return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize()); };

    ASSERT_EQ (back.size(), records.size());
    for (int i = 0; i < records.size(); ++i)
        ASSERT_EQ (bytes (back[i]), bytes (records[i])) << i;
}

TEST (SyncRecord, DecodesTheJsonTextOfANotification)
{
    const auto record = text ("{\"id\": \"n1\", \"title\": \"T\\u00e9l\\u00e9\"}");
    const auto n = decodeSyncRecord (record);

    ASSERT_TRUE (n.has_value());
    EXPECT_EQ (n->fields.size(), 2);
    EXPECT_EQ (n->get ("id"), "n1");
    EXPECT_EQ (n->get ("title"), juce::String (juce::CharPointer_UTF8 ("T\xc3\xa9l\xc3\xa9")));

    // And what the plug-in writes reads back as the same notification.
    const auto again = decodeSyncRecord (serialiseNotification (*n));
    ASSERT_TRUE (again.has_value());
    EXPECT_EQ (serialiseNotification (*again), serialiseNotification (*n));
}

TEST (SyncRecord, ANotificationsFieldsAreTextNeverAnAddress)
{
    const auto n = makeNotification ("{\"ID\": 7, \"title\": {\"a\": 1}, \"body\": [1, 2], \"url\": null, \"flag\": true}");

    EXPECT_EQ (n.get ("id"), "7");           // keys ignore case
    EXPECT_EQ (n.get ("flag"), "1");
    EXPECT_FALSE (n.fields.containsKey ("title"));
    EXPECT_FALSE (n.fields.containsKey ("body"));
    EXPECT_EQ (n.get ("url"), "");

    // Two parses of the same text are alike, so an unchanged cache is never rewritten.
    const auto again = makeNotification ("{\"ID\": 7, \"title\": {\"a\": 1}, \"body\": [1, 2], \"url\": null, \"flag\": true}");
    EXPECT_EQ (n.fields, again.fields);
}

TEST (SyncRecord, GarbageAndDeepNestingAreNoNotification)
{
    const juce::String deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    const juce::String deepInObject = "{\"id\":\"d\",\"x\":" + juce::String::repeatedString ("{\"a\":", 40)
                                      + "1" + juce::String::repeatedString ("}", 40) + "}";

    for (auto& input : { juce::String ("not json"), deep, deepInObject })
        EXPECT_FALSE (decodeSyncRecord (juce::MemoryBlock (input.toRawUTF8(), input.getNumBytesAsUTF8())).has_value());

    // Malformed UTF-8, ending inside a multi-byte sequence: JUCE's strings would walk past its end.
    EXPECT_FALSE (decodeSyncRecord (bytesOf ({ '{', '"', 'i', 'd', '"', ':', '"', 0xf0 })).has_value());
    EXPECT_FALSE (decodeSyncRecord (bytesOf ({ 0xff, 0xfe, '{', 0 })).has_value());
    EXPECT_EQ (LocalFilter::decodeEntry (bytesOf ({ 'a', 0xf0 })).id, "");
    EXPECT_EQ (LocalFilter::decodeEntry (bytesOf ({ 'a', 0xc0, 0x80, 'b' })).id, "");   // an overlong zero

    // Integer parts and exponents too long for JUCE's parser (it overflows its integers); long fractions are fine.
    EXPECT_FALSE (isJsonSafeToParse ("[1234567890123456789]"));
    EXPECT_FALSE (isJsonSafeToParse ("{\"id\": -12345678901234567890.5}"));
    EXPECT_FALSE (isJsonSafeToParse ("[1e99999]"));
    EXPECT_FALSE (isJsonSafeToParse ("[-.01000000000000000000]"));
    EXPECT_FALSE (isJsonSafeToParse ("[-\x01" "110044444444000000]"));
    EXPECT_FALSE (isJsonSafeToParse ("[- 1]"));
    EXPECT_TRUE (isJsonSafeToParse ("[-1, -0.5, 1e-5, 2E-3, \"-x\"]"));
    EXPECT_FALSE (isJsonSafeToParse ("[1.5E-123456789012]"));
    EXPECT_TRUE (isJsonSafeToParse ("[123456789012345678, 0.12345678901234567890123, 1e-300, 2E+12]"));
    EXPECT_TRUE (isJsonSafeToParse ("[\"12345678901234567890123\"]"));

    // Brackets inside strings do not count toward the depth.
    const auto inString = "{\"id\":\"i\",\"body\":\"" + juce::String::repeatedString ("[", 1000) + "\"}";
    EXPECT_TRUE (isJsonSafeToParse (inString));
    EXPECT_EQ (decodeSyncRecord (juce::MemoryBlock (inString.toRawUTF8(), inString.getNumBytesAsUTF8()))->get ("body").length(), 1000);
}

TEST (SafeJson, SingleQuotedStringsAndFloodsOfNamesAreRefused)
{
    const juce::String deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);

    // JUCE's parser takes '...' strings too: a double quote inside one once hid every bracket after it.
    EXPECT_FALSE (isJsonSafeToParse ("['\"', " + deep + "]"));
    EXPECT_TRUE (isJsonSafeToParse ("['[[[\"', \"]]]'\"]"));

    // JUCE pools every property name and searches an object's names at every insertion: a flood of distinct
    // names cost seconds. One name repeated costs nothing.
    auto objectOf = [] (int names, int repeats)
    {
        juce::StringArray properties;
        for (int i = 0; i < names; ++i)
            for (int r = 0; r < repeats; ++r)
                properties.add ("\"p" + juce::String (i) + "\":0");
        return "[{" + properties.joinIntoString (",") + "}]";
    };

    EXPECT_TRUE (isJsonSafeToParse (objectOf (maxJsonPropertyNames, 1)));
    EXPECT_FALSE (isJsonSafeToParse (objectOf (maxJsonPropertyNames + 1, 1)));
    EXPECT_TRUE (isJsonSafeToParse (objectOf (1, 20000)));
    EXPECT_TRUE (isJsonSafeToParse ("[\"" + juce::String::repeatedString ("\\\"x\\\":0,", 5000) + "\"]"));   // in a string
}

TEST (SafeJson, ALongTextIsRepairedWholeOrNotAtAllWhenStopped)
{
    const auto unit = juce::String ("x\x07") + juce::String::charToString (0xd83d) + juce::String::charToString (0xde00);
    const auto text = juce::String::repeatedString (unit, 300000);
    const auto expected = juce::String::repeatedString (juce::CharPointer_UTF8 ("x\xf0\x9f\x98\x80"), 300000);

    EXPECT_EQ (repairJsonText (text), expected);

    // Asked again and again inside the one long text, not only before and after it.
    int questions = 0;
    EXPECT_TRUE (repairJsonText (text, [&] { return ++questions > 1; }).isEmpty());
    EXPECT_EQ (questions, 2);

    questions = 0;
    EXPECT_TRUE (parseShallowJson ("[\"" + juce::String::repeatedString ("x\x07", 300000) + "\"]",
                                   [&] { return ++questions > 3; }).isVoid());
}

TEST (SyncRecord, ARecordLongerThanTheDecoderTakesIsNeitherWrittenNorRead)
{
    // Only a notification that did not come through the answer's gate can be this long.
    const auto tooLong = makeNotification ("long", juce::String::repeatedString ("t", (int) maxSyncRecordBytes));
    const auto fitting = makeNotification ("short", "t");

    EXPECT_EQ (idsOf (fitSyncFile ({ tooLong, fitting })), juce::StringArray ({ "short" }));
    EXPECT_FALSE (decodeSyncRecord (serialiseNotification (tooLong)).has_value());
}
