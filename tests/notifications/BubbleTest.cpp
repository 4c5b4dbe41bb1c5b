// The notification bubble: each notification announced once in its life, the unread count, the fades and the
// clicks it takes.

#include "ClientTestSupport.h"
#include "tests/controls/MouseEvents.h"

using namespace NotificationTestSupport;

namespace
{
    const juce::String threeAnswer = R"([{"id":"a","title":"A"},{"id":"b","title":"B"},{"id":"c","title":"C"}])";
    const juce::String fourAnswer = R"([{"id":"a","title":"A"},{"id":"b","title":"B"},{"id":"c","title":"C"},)"
                                    R"({"id":"d","title":"D"}])";

    juce::StringArray announcedIds (const juce::File& folder)
    {
        juce::StringArray ids;
        for (auto& e : LocalFilter (makeConfig (folder)).readEntries())
            if (e.bubbleShown)
                ids.add (e.id);
        return ids;
    }

    bool interceptsClicks (juce::Component& c)
    {
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return self;
    }

    /** A client on its own (no editor): its bubble still announces. */
    struct LoneClient
    {
        explicit LoneClient (const juce::File& folder) : client (makeConfig (folder)) {}

        bool announcing() { return client.bubble.isTimerRunning() && interceptsClicks (client.bubble); }

        Client client;
    };

    /** Leaves the three notifications cached and announced by one editor, then rewrites their flags. */
    void cacheThreeThenRewriteFlags (const juce::File& folder, const std::function<void (LocalFilter::Entry&)>& rewrite)
    {
        {
            LoneClient first (folder);
            first.client.notificationManager.handleAnswer (true, threeAnswer);
            EXPECT_TRUE (runUntil ([&] { return first.client.bubble.getUnreadCount() == 3; }));
        }

        LocalFilter filter (makeConfig (folder));
        auto entries = filter.readEntries();
        for (auto& e : entries)
            rewrite (e);
        filter.writeEntries (entries);
    }

}

TEST (NotificationBubble, AnnouncesEachNotificationOnceAcrossEditors)
{
    TemporaryFolder temp;

    {
        LoneClient first (temp.folder);
        auto& bubble = first.client.bubble;
        EXPECT_EQ (bubble.getUnreadCount(), 0);
        EXPECT_FALSE (bubble.isTimerRunning());

        first.client.notificationManager.handleAnswer (true, threeAnswer);
        ASSERT_TRUE (runUntil ([&] { return bubble.getUnreadCount() == 3; }));
        EXPECT_TRUE (bubble.isTimerRunning());
        EXPECT_EQ (bubble.getTimerInterval(), 5000);
        EXPECT_TRUE (interceptsClicks (bubble));
        EXPECT_TRUE (fadedTo (bubble, 1.0f));
        EXPECT_EQ (announcedIds (temp.folder), juce::StringArray ({ "a", "b", "c" }));
    }

    // Read but never announced counts as read; everything was announced already.
    {
        LocalFilter filter (makeConfig (temp.folder));
        auto entries = filter.readEntries();
        entries.getReference (1).read = true;
        filter.writeEntries (entries);
    }

    LoneClient second (temp.folder);
    auto& bubble = second.client.bubble;
    EXPECT_EQ (bubble.getUnreadCount(), 2);
    EXPECT_FALSE (bubble.isTimerRunning());
    EXPECT_FALSE (interceptsClicks (bubble));
    runFor (200);
    EXPECT_EQ (bubble.getAlpha(), 0.0f);

    // Only the new one is announced, and the count includes it.
    second.client.notificationManager.handleAnswer (true, fourAnswer);
    ASSERT_TRUE (runUntil ([&] { return bubble.getUnreadCount() == 3; }));
    EXPECT_TRUE (bubble.isTimerRunning());
    EXPECT_TRUE (fadedTo (bubble, 1.0f));
    EXPECT_EQ (announcedIds (temp.folder), juce::StringArray ({ "a", "b", "c", "d" }));
}

TEST (NotificationBubble, AReadNotificationNeverAnnouncedIsAnnouncedWithoutCountingIt)
{
    TemporaryFolder temp;
    // Every flag cleared but "read" on "c": as if read in a panel before any bubble showed it.
    cacheThreeThenRewriteFlags (temp.folder, [] (auto& e) { e = { e.id, false, e.id == "c", false }; });

    LoneClient second (temp.folder);
    EXPECT_EQ (second.client.bubble.getUnreadCount(), 2);
    EXPECT_TRUE (second.announcing());
    EXPECT_EQ (announcedIds (temp.folder), juce::StringArray ({ "a", "b", "c" }));
}

TEST (NotificationBubble, FadesOutAfterItsTimeAndThenLetsClicksThrough)
{
    TemporaryFolder temp;
    LoneClient lone (temp.folder);
    auto& bubble = lone.client.bubble;
    lone.client.notificationManager.handleAnswer (true, threeAnswer);
    ASSERT_TRUE (runUntil ([&] { return lone.announcing(); }));
    ASSERT_TRUE (fadedTo (bubble, 1.0f));

    // What the 5000 ms timer does, without waiting for it: a slow fade, clicks ignored from its start.
    bubble.timerCallback();
    EXPECT_FALSE (bubble.isTimerRunning());
    EXPECT_FALSE (interceptsClicks (bubble));
    const auto start = juce::Time::getMillisecondCounter();
    runFor (200);
    // A fade of 1500 ms is still well under way here; a short one would be over (only judged when the machine
    // let the loop run on time).
    if (juce::Time::getMillisecondCounter() - start < 700)
        EXPECT_GT (bubble.getAlpha(), 0.3f);
    EXPECT_TRUE (fadedTo (bubble, 0.0f));
}

TEST (NotificationBubble, ALeftClickTogglesThePanelAndARightClickDoesNothing)
{
    ClientInEditor setup;
    ASSERT_TRUE (setup.attach());
    auto& client = setup.client();
    auto& bubble = client.bubble;

    client.notificationManager.handleAnswer (true, threeAnswer);
    ASSERT_TRUE (runUntil ([&] { return bubble.isTimerRunning(); }));
    ASSERT_TRUE (fadedTo (bubble, 1.0f));
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (709, 26, 24, 20));
    EXPECT_EQ (clickTarget (setup.editor, bubble.getBounds().getCentre()), &bubble);

    bubble.mouseDown (hush::test::mouseEvent (bubble, { 12.0f, 12.0f }, hush::test::rightButton));
    EXPECT_FALSE (client.isPanelOpen());
    EXPECT_TRUE (bubble.isTimerRunning());

    bubble.mouseDown (hush::test::mouseEvent (bubble, { 12.0f, 12.0f }, hush::test::leftButton));
    EXPECT_TRUE (client.isPanelOpen());
    EXPECT_FALSE (bubble.isTimerRunning()) << "the client fades it out, not its own timer";
    EXPECT_TRUE (fadedTo (bubble, 0.0f));
    EXPECT_TRUE (fadedTo (client.panel, 1.0f));
}

TEST (NotificationBubble, TheFirstAnnouncementEndsUnderTheLogoOnceTheClientIsPlaced)
{
    // Notifications cached by an earlier editor are announced while the client is still being built, before it
    // knows the logo; the fade that starts then must not put the bubble back to its empty start bounds.
    TemporaryFolder temp;
    cacheThreeThenRewriteFlags (temp.folder, [] (auto& e) { e.bubbleShown = false; });

    HushSwayMachineAudioProcessor processor;
    LogoEditor editor (processor);
    editor.setBounds (0, 0, 786, 320);
    editor.logo.setNotificationConfig (makeConfig (temp.folder));
    auto& client = *editor.logo.getNotificationClient();
    EXPECT_TRUE (client.bubble.isTimerRunning()) << "announced during construction";

    ASSERT_TRUE (fadedTo (client.bubble, 1.0f));
    runFor (200);
    EXPECT_EQ (client.bubble.getBounds(), juce::Rectangle<int> (709, 26, 24, 20));
}

TEST (NotificationBubble, DrawsBellAndCountOnTheBlueBubbleAndNothingWhenFlat)
{
    TemporaryFolder temp;
    LoneClient lone (temp.folder);
    auto& bubble = lone.client.bubble;
    lone.client.notificationManager.handleAnswer (true, threeAnswer);
    ASSERT_TRUE (runUntil ([&] { return bubble.getUnreadCount() == 3; }));

    bubble.setBounds (0, 0, 120, 100);
    const auto image = bubble.createComponentSnapshot (bubble.getLocalBounds(), false);
    EXPECT_EQ (image.getPixelAt (10, 90).getARGB(), 0xff2f71f1u) << "the bubble's body";
    EXPECT_EQ (image.getPixelAt (2, 4).getAlpha(), 0) << "beside the pointer";

    // Light pixels left of the centre (the bell) and right of it (the count).
    const auto lightPixelsIn = [&] (int x0, int x1)
    {
        int n = 0;
        for (int y = 40; y < 90; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                    ++n;
        return n;
    };
    EXPECT_GT (lightPixelsIn (20, 50), 50);
    EXPECT_GT (lightPixelsIn (65, 100), 50);

    bubble.setBounds (0, 0, 120, 0);
    juce::Image flat (juce::Image::ARGB, 120, 10, true);
    juce::Graphics g (flat);
    bubble.paintEntireComponent (g, true);
    for (int x = 0; x < 120; ++x)
        EXPECT_EQ (flat.getPixelAt (x, 5).getAlpha(), 0);
}
