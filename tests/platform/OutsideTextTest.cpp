/*
 * Checks how bytes from outside the program become text: the strict UTF-8 check, raw names,
 * escaping for display, paths and child names, folder listings, the current folder, HOME and other
 * variables, and command arguments. Anything that is not strict UTF-8 is refused rather than
 * converted. ScopedVariable sets a variable to raw bytes for one block so the HOME and variable
 * tests leave the environment as they found it.
 */
#include "platform/OutsideText.h"

#include "host/TemporaryHome.h"
#include "support/NotUtf8Names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace
{
    using namespace ZelkAudio;
    using hush::test::namesNotUtf8;
    using hush::test::oddNamesThatAreUtf8;

    /** Sets an environment variable to raw bytes while it lives, then puts the old value back. */
    struct ScopedVariable
    {
        // A variable that was unset leaves previous empty, which tells the destructor to unset it
        // again rather than set it to an empty value.
        ScopedVariable (const char* variableName, const std::string& value) : name (variableName)
        {
            if (const char* current = std::getenv (name))
                previous = current;

            ::setenv (name, value.c_str(), 1);
        }

        ~ScopedVariable()
        {
            if (previous)
                ::setenv (name, previous->c_str(), 1);
            else
                ::unsetenv (name);
        }

        const char* name;
        std::optional<std::string> previous;
    };

    // Gives the path as the bytes handed to POSIX calls such as mkdir and chdir.
    std::string nativePath (const juce::File& file) { return file.getFullPathName().toStdString(); }
}

TEST (OutsideText, RefusesEveryByteSequenceThatIsNotStrictUtf8)
{
    for (const auto& [what, bytes] : namesNotUtf8)
    {
        EXPECT_FALSE (isStrictUtf8 (bytes.data(), bytes.size())) << what;
        EXPECT_FALSE (OutsideText::textFromUtf8 (bytes.c_str()).has_value()) << what;
    }

    // The length is passed explicitly, so the zero byte is inside the text and must be refused,
    // not treated as its end.
    const std::string withZero ("a\0b", 3);
    EXPECT_FALSE (OutsideText::textFromUtf8 (withZero.data(), withZero.size()).has_value()) << "a zero byte would cut the text";
}

TEST (OutsideText, ACutSequenceIsRefusedWithoutReadingPastTheEnd)
{
    // Whole texts, each ending in a multi-byte sequence; every length that cuts into that sequence is refused.
    // A std::string would hide a check that reads one byte too far: its terminating zero is there to be read and
    // refused. So each cut is tried once in a heap block of exactly its length (where AddressSanitizer sees an
    // over-read) and once inside the whole text, where the next byte in memory would complete the sequence.
    const std::string texts[] = {
        "\xc3\xa9",                  // two bytes
        "caf\xc3\xa9",
        "\xe2\x82\xac",              // three bytes
        "5 \xe2\x82\xac",
        "\xf0\x9f\x8e\xb5",          // four bytes
        "notes \xf4\x8f\xbf\xbf",    // the last code point
    };

    for (const auto& text : texts)
    {
        ASSERT_TRUE (isStrictUtf8 (text.data(), text.size())) << text;

        // Walks back over continuation bytes, whose top two bits are 10, to the lead byte of the
        // last sequence. For the five-byte text ending in a three-byte sequence, lastLead is 2, so
        // lengths 3 and 4 are the cuts tried.
        auto lastLead = text.size() - 1;
        while ((static_cast<unsigned char> (text[lastLead]) & 0xc0) == 0x80)
            --lastLead;

        // Starts one past the lead byte. A length of exactly lastLead would drop the whole
        // sequence and leave valid text, and the full length is the valid whole.
        for (auto length = lastLead + 1; length < text.size(); ++length)
        {
            const auto exact = std::make_unique<char[]> (length);
            std::memcpy (exact.get(), text.data(), length);

            EXPECT_FALSE (isStrictUtf8 (exact.get(), length)) << text << " cut to " << length << " bytes";
            // Here the byte after the cut really continues the sequence, so only the length given
            // can stop the check from accepting it.
            EXPECT_FALSE (isStrictUtf8 (text.data(), length)) << text << " cut to " << length << " bytes, followed by the rest";
        }
    }
}

TEST (OutsideText, TextThatIsUtf8KeepsEveryByte)
{
    // Bytes that pass must come back unchanged, or two different names could still become one.
    for (const auto& [what, bytes] : oddNamesThatAreUtf8)
    {
        const auto text = OutsideText::textFromUtf8 (bytes.c_str());
        ASSERT_TRUE (text.has_value()) << what;
        EXPECT_EQ (text->toStdString(), bytes) << what;
    }

    // An empty text is valid and gives an empty String, while a null pointer gives no value at
    // all.
    EXPECT_EQ (OutsideText::textFromUtf8 (""), juce::String());
    EXPECT_FALSE (OutsideText::textFromUtf8 (nullptr).has_value());
}

TEST (OutsideText, EscapedBytesShowAnyNameSafely)
{
    EXPECT_EQ (OutsideText::escapedBytes ("Voil\xe0 Tape"), "Voil\\xe0 Tape");
    // The backslash itself is escaped as a byte, so an escaped name never looks like a different
    // name that contains the characters of an escape.
    EXPECT_EQ (OutsideText::escapedBytes ("a\\b\n"), "a\\x5cb\\x0a");
}

TEST (OutsideText, PathsAndChildNamesAreCheckedBeforeTheyBecomeFiles)
{
    // Only absolute paths made of UTF-8 become files; relative, empty and non-UTF-8 paths give no
    // value.
    EXPECT_EQ (OutsideText::fileFromNativePath ("/tmp/a b"), juce::File ("/tmp/a b"));
    EXPECT_FALSE (OutsideText::fileFromNativePath ("relative/path").has_value());
    EXPECT_FALSE (OutsideText::fileFromNativePath ("").has_value());
    EXPECT_FALSE (OutsideText::fileFromNativePath ("/tmp/Voil\xe0").has_value());

    const juce::File folder ("/tmp/folder");
    // Names that merely start with dots or a tilde are kept as plain names inside the folder, with
    // no expansion.
    EXPECT_EQ (OutsideText::childFile (folder, "..hidden"), juce::File ("/tmp/folder/..hidden"));
    EXPECT_EQ (OutsideText::childFile (folder, "~"), juce::File ("/tmp/folder/~")) << "a name, not the home folder";
    EXPECT_EQ (OutsideText::childFile (folder, "~root"), juce::File ("/tmp/folder/~root"));
    EXPECT_EQ (OutsideText::childFile (juce::File ("/"), "top"), juce::File ("/top"));

    // Dot names, an empty name, a separator and bytes that are not UTF-8 are refused, so a child
    // always stays one level inside its folder.
    for (const char* refused : { ".", "..", "", "a/b", "Voil\xe0" })
        EXPECT_FALSE (OutsideText::childFile (folder, refused).has_value()) << refused;
}

TEST (OutsideText, AFolderListingLeavesOutNamesThatAreNotUtf8)
{
    const hush::host::TemporaryHome scratch ("hush-listing");
    const auto root = nativePath (scratch.folder);

    // Each file is named with bytes that are not UTF-8, and the test describes itself inside it;
    // the directories below get the accepted odd names.
    for (const auto& [what, bytes] : namesNotUtf8)
        std::ofstream (root + "/" + bytes) << what;

    for (const auto& [what, bytes] : oddNamesThatAreUtf8)
        ASSERT_EQ (::mkdir ((root + "/" + bytes).c_str(), 0700), 0) << what;

    juce::StringArray seen;
    // The return value counts entries that were skipped because their names are not UTF-8; the
    // callback sees only the rest.
    const auto leftOut = OutsideText::forEachFolderEntry (scratch.folder, [&seen] (const juce::File& entry)
    {
        seen.add (entry.getFileName());
        return true;
    });

    EXPECT_EQ (leftOut, (int) namesNotUtf8.size());
    EXPECT_EQ (seen.size(), (int) oddNamesThatAreUtf8.size());

    for (const auto& [what, bytes] : oddNamesThatAreUtf8)
        EXPECT_TRUE (seen.contains (juce::String::fromUTF8 (bytes.c_str()))) << what;

    int visits = 0;
    // Returning false stops the listing: the first visit returns 1 < 2, which is true, the second
    // returns false, so visits ends at 2.
    OutsideText::forEachFolderEntry (scratch.folder, [&visits] (const juce::File&) { return ++visits < 2; });
    EXPECT_EQ (visits, 2) << "the listing stops when asked to";
    // A folder that does not exist is listed as empty, with nothing left out.
    EXPECT_EQ (OutsideText::forEachFolderEntry (scratch.folder.getChildFile ("missing"), [] (const juce::File&) { return true; }), 0);
}

TEST (OutsideText, TheCurrentFolderIsUsableWhateverItsName)
{
    const hush::host::TemporaryHome scratch ("hush-cwd");
    const auto badFolder = nativePath (scratch.folder) + "/Voil\xe0 Tape";
    ASSERT_EQ (::mkdir (badFolder.c_str(), 0700), 0);

    std::string previous (4096, '\0');
    ASSERT_NE (::getcwd (previous.data(), previous.size()), nullptr);

    // While the real current folder has a usable name, that folder itself is returned.
    EXPECT_EQ (OutsideText::currentFolder(), juce::File (previous.c_str()));

    ASSERT_EQ (::chdir (badFolder.c_str()), 0);
    const auto current = OutsideText::currentFolder();
    const bool written = current.getChildFile ("here.txt").replaceWithText ("here");
    ASSERT_EQ (::chdir (previous.c_str()), 0);

    // Under a name that is not UTF-8, the folder is reached through /proc/self/cwd instead, and
    // the write through it must land in the real folder.
    EXPECT_EQ (current, juce::File ("/proc/self/cwd"));
    EXPECT_TRUE (written);
    EXPECT_TRUE (std::ifstream (badFolder + "/here.txt").good()) << "paths through it reach the real folder";
}

TEST (OutsideText, AHomeThatIsNotAnAbsoluteUtf8PathGivesNoSettingsFolder)
{
    const hush::host::TemporaryHome home ("hush-home-check");

    // With HOME at the scratch home, both folders are found; each bad value of HOME then takes
    // both away.
    ASSERT_EQ (OutsideText::homeFolder(), home.folder);
    EXPECT_EQ (OutsideText::userApplicationDataFolder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));

    // A non-UTF-8 folder under the real home, a relative path and an empty value are each refused.
    for (const std::string bad : { nativePath (home.folder) + "/Voil\xe0", std::string ("relative/home"), std::string() })
    {
        const ScopedVariable variable ("HOME", bad);
        EXPECT_FALSE (OutsideText::homeFolder().has_value()) << bad;
        EXPECT_FALSE (OutsideText::userApplicationDataFolder().has_value()) << bad;
    }
}

TEST (OutsideText, EnvironmentAndArgumentsAreTextOnlyWhenUtf8)
{
    {
        const ScopedVariable variable ("HUSH_TEST_VARIABLE", "Voil\xc3\xa0");
        EXPECT_EQ (OutsideText::environmentText ("HUSH_TEST_VARIABLE"), juce::String::fromUTF8 ("Voil\xc3\xa0"));
    }
    {
        const ScopedVariable variable ("HUSH_TEST_VARIABLE", "Voil\xe0");
        EXPECT_FALSE (OutsideText::environmentText ("HUSH_TEST_VARIABLE").has_value());
    }

    juce::String refusal;
    const char* good[] = { "tool", "--out", "Voil\xc3\xa0.wav" };
    // The program's own name at index 0 is left out of the result, so three arguments give two
    // texts.
    EXPECT_EQ (OutsideText::argumentsAsText (3, good, refusal), juce::StringArray (juce::String ("--out"), juce::String::fromUTF8 ("Voil\xc3\xa0.wav")));

    const char* bad[] = { "tool", "--out", "Voil\xe0.wav" };
    EXPECT_FALSE (OutsideText::argumentsAsText (3, bad, refusal).has_value());
    // The refusal counts from the program's name at 0 and shows the argument with its bytes
    // escaped.
    EXPECT_EQ (refusal, "argument 2 is not UTF-8 text: 'Voil\\xe0.wav'");
}
