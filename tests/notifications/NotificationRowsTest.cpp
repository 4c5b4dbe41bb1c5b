// The list's rows: layout, the unread dot, opening a link and marking read, dismissing, which links may reach the
// desktop, and the shown dates.

#include "NotificationViewSupport.h"

#include "notifications/model/NotificationDate.h"
#include "notifications/model/NotificationLink.h"
#include "notifications/model/NotificationPictures.h"
#include "notifications/views/NotificationElement.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace NotificationViewSupport;

using NotificationRows = NotificationViewFixture;
using namespace ZelkAudio::PluginNotifications;

TEST_F (NotificationRows, ARowOf644By152LaysOutAsWorkedOut)
{
    NotificationPictures pictures;
    NotificationElement element (makeNotification ("x", "X"), manager, &logoReference, pictures);
    element.setBounds (0, 0, 644, 152);

    const struct { juce::Rectangle<float> actual, expected; const char* what; } areas[] = {
        { element.getImageArea(), { 34.4f, 20.52f, 47.12f, 47.12f }, "picture" },
        { element.getTitleArea(), { 110.5f, 20.52f, 399.28f, 47.12f }, "title" },
        { element.getBodyArea(), { 110.5f, 74.708f, 399.28f, 70.224f }, "body" },
        { element.getDateArea(), { 16.1f, 12.92f, 611.8f, 41.04f }, "date" },
        { element.getDotArea(), { 10.4f, 9.5f, 11.4f, 11.4f }, "dot" },
    };

    for (const auto& a : areas)
    {
        SCOPED_TRACE (a.what);
        EXPECT_NEAR (a.actual.getX(), a.expected.getX(), 0.01f);
        EXPECT_NEAR (a.actual.getY(), a.expected.getY(), 0.01f);
        EXPECT_NEAR (a.actual.getWidth(), a.expected.getWidth(), 0.01f);
        EXPECT_NEAR (a.actual.getHeight(), a.expected.getHeight(), 0.01f);
    }

    EXPECT_EQ (element.getDismissButton().getBounds(), juce::Rectangle<int> (528, 101, 103, 41));
    EXPECT_EQ (element.getDismissButton().getButtonText(), "Dismiss");
}

TEST_F (NotificationRows, ALeftClickOpensTheLinkAndMarksTheRowReadOtherButtonsDoNothing)
{
    logoReference = &logo;
    listThree();
    EXPECT_TRUE (row (1).showsUnreadDot());

    press (row (1), hush::test::rightButton);
    press (row (1), juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier));
    EXPECT_TRUE (opener->openedUrls.empty());
    EXPECT_FALSE (entryOf ("b").read);

    // The row is rebuilt inside the click; the new one has no dot.
    press (row (1));
    ASSERT_EQ (opener->openedUrls.size(), 1u);
    EXPECT_EQ (opener->openedUrls[0], "https://zelkaudio.example/b");
    EXPECT_TRUE (entryOf ("b").read);
    EXPECT_FALSE (row (1).showsUnreadDot());
    EXPECT_TRUE (row (0).showsUnreadDot());
    EXPECT_TRUE (row (2).showsUnreadDot());
}

TEST_F (NotificationRows, ARowWithoutALinkOrWithoutALogoIsStillMarkedRead)
{
    list ({ notificationJson ({ { "id", "a" }, { "title", "No link" } }),
            notificationJson ({ { "id", "b" }, { "url", "https://zelkaudio.example/b" } }) });

    press (row (1));   // the client has not found the logo yet
    EXPECT_TRUE (entryOf ("b").read);

    logoReference = &logo;
    press (row (0));
    EXPECT_TRUE (entryOf ("a").read);
    EXPECT_TRUE (opener->openedUrls.empty());
}

TEST_F (NotificationRows, DismissingHidesTheRowAndKeepsItsReadFlag)
{
    listThree();
    press (row (0));   // a read

    click (row (0).getDismissButton());
    ASSERT_TRUE (runUntil ([&] { return holder().getNumRows() == 2; }));
    click (row (0).getDismissButton());   // b, unread
    ASSERT_TRUE (runUntil ([&] { return holder().getNumRows() == 1; }));

    EXPECT_TRUE (entryOf ("a").dismissed);
    EXPECT_TRUE (entryOf ("a").read);
    EXPECT_TRUE (entryOf ("b").dismissed);
    EXPECT_FALSE (entryOf ("b").read);
    EXPECT_EQ (row (0).getNotification().get ("id"), "c");
    EXPECT_FALSE (entryOf ("c").dismissed);
}

// The link comes from the web service and reaches xdg-open: only a plain web address may pass, and the desktop gets
// exactly its text.
TEST_F (NotificationRows, OnlyPlainWebLinksReachTheDesktop)
{
    logoReference = &logo;

    const juce::String tooLong = "https://zelkaudio.example/" + juce::String::repeatedString ("a", maxNotificationLinkLength);
    const juce::String hostile[] = {
        "https://zelkaudio.example/\"; touch /tmp/hush-pwned; \"",
        "https://zelkaudio.example/`touch /tmp/hush-pwned`",
        "https://zelkaudio.example/$(touch${IFS}/tmp/hush-pwned)",
        "https://zelkaudio.example/$(reboot)",
        "https://zelkaudio.example/'x'",
        "https://zelkaudio.example/a b",
        " https://zelkaudio.example/",
        "https://zelkaudio.example/\nrm",
        "https://zelkaudio.example/\t",
        "https://zelkaudio.example/\x7f",
        juce::String (juce::CharPointer_UTF8 ("https://zelkaudio.example/\xc2\x85")),   // NEL
        juce::String (juce::CharPointer_UTF8 ("https://zelkaudio.example/\xc2\xa0")),   // no-break space
        juce::String (juce::CharPointer_UTF8 ("https://z\xc3\xa9lk.example/")),
        "https://zelkaudio.example\\@evil.example/",
        "https://zelkaudio.example/<script>",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "ftp://zelkaudio.example/",
        "mailto:support@zelkaudio.example",
        "-oProxyCommand=touch",
        "zelkaudio.example/news",
        "//zelkaudio.example/news",
        "https:/zelkaudio.example/",
        "https://",
        "https:///news",
        "https://:443/news",
        "https://-x.example/",
        "https://user:secret@zelkaudio.example/",
        "https://zelkaudio.example:/",
        "https://zelkaudio.example:4431234/",
        "https://zelkaudio.example:80a/",
        "https://[::1/",
        "https://[]/",
        tooLong,
    };

    juce::StringArray listed;
    for (int i = 0; i < (int) std::size (hostile); ++i)
        listed.add (notificationJson ({ { "id", "h" + juce::String (i) }, { "url", hostile[i] } }));
    list (listed);

    for (int i = 0; i < (int) std::size (hostile); ++i)
    {
        SCOPED_TRACE (hostile[i].toStdString());
        EXPECT_FALSE (openableNotificationLink (hostile[i]).has_value());

        // The rows are rebuilt in the same order after each click.
        press (row (i));
        EXPECT_TRUE (opener->openedUrls.empty());
        EXPECT_TRUE (entryOf ("h" + juce::String (i)).read);
    }

    const juce::String good[] = {
        "https://zelkaudio.example/news?id=3&from=panel#top",
        "http://127.0.0.1:8080/a%20b",
        "HTTPS://ZELKAUDIO.EXAMPLE",
        "https://[::1]:443/x",
        "https://zelkaudio.example/" + juce::String::repeatedString ("a", maxNotificationLinkLength - 26),
    };

    int next = 0;
    for (const auto& link : good)
    {
        SCOPED_TRACE (link.toStdString());
        ASSERT_LE (link.length(), maxNotificationLinkLength);
        list ({ notificationJson ({ { "id", "g" + juce::String (next++) }, { "url", link } }) });
        opener->openedUrls.clear();
        press (row (0));
        ASSERT_EQ (opener->openedUrls.size(), 1u);
        EXPECT_EQ (opener->openedUrls[0], link);
    }
}

namespace
{
    /** TZ set for the scope of a test, then put back. */
    struct ScopedTimeZone
    {
        explicit ScopedTimeZone (const char* zone)
        {
            if (const char* current = std::getenv ("TZ"))
                previous = std::string (current);

            ::setenv ("TZ", zone, 1);
            ::tzset();
        }

        ~ScopedTimeZone()
        {
            if (previous)
                ::setenv ("TZ", previous->c_str(), 1);
            else
                ::unsetenv ("TZ");

            ::tzset();
        }

        std::optional<std::string> previous;
    };
}

TEST (NotificationDate, PublicationTimesShowAsLocalDatesAndNonsenseNeverCrashes)
{
    // POSIX zones: "XXX+2" is two hours behind UTC, "XXX-3" three hours ahead.
    const struct { const char* zone; const char* time; const char* shown; } cases[] = {
        { "UTC0", "1699963200000", "14 Nov 2023" },            // 14 Nov 2023, noon UTC
        { "XXX-1", "1699963200000", "14 Nov 2023" },
        { "XXX+2", "1699999200000", "14 Nov 2023" },           // 22:00 UTC
        { "XXX-3", "1699999200000", "15 Nov 2023" },
        { "UTC0", "  +1699963200000 and more", "14 Nov 2023" },   // read like atoll
        { "UTC0", "1e12", "1 Jan 1970" },                      // stops at the first non-digit
        { "UTC0", "", "1 Jan 1970" },
        { "UTC0", "soon", "1 Jan 1970" },
        { "XXX+5", "not a number", "31 Dec 1969" },
        { "UTC0", "-86400000", "31 Dec 1969" },
        { "UTC0", "253402041600000", "29 Dec 9999" },
        { "UTC0", "-30610051200000", "3 Jan 1000" },
        // Beyond any sensible date, and beyond 64 bits: no date at all.
        { "UTC0", "253402300799999", "" },
        { "UTC0", "-62135596800000", "" },
        { "UTC0", "9223372036854775807", "" },
        { "UTC0", "99999999999999999999999999999", "" },
        { "UTC0", "-99999999999999999999999999999", "" },
        { "XXX-14", "9223372036854775", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.zone) + " " + c.time);
        ScopedTimeZone zone (c.zone);
        EXPECT_EQ (formatPublicationDate (c.time), juce::String (c.shown));
    }
}

TEST (NotificationDate, ReadingSaturatesInsteadOfOverflowing)
{
    EXPECT_EQ (readPublicationTime ("9223372036854775807"), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (readPublicationTime ("9223372036854775808"), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (readPublicationTime ("-9223372036854775809"), std::numeric_limits<juce::int64>::min());
    EXPECT_EQ (readPublicationTime ("\t-42x"), -42);
    EXPECT_EQ (readPublicationTime ("- 42"), 0);
}

TEST_F (NotificationRows, ARowShowsItsDate)
{
    ScopedTimeZone zone ("UTC0");
    list ({ notificationJson ({ { "id", "a" }, { "publicationTime", "1699963200000" } }),
            notificationJson ({ { "id", "b" }, { "publicationTime", "-1e999" } }) });
    EXPECT_EQ (row (0).getDateText(), "14 Nov 2023");
    EXPECT_EQ (row (1).getDateText(), "1 Jan 1970");

    juce::Image target (juce::Image::ARGB, 850, 500, true);
    juce::Graphics g (target);
    panel.paintEntireComponent (g, true);
}
