// The notification panel: its layout at the worked size, the list's switch to a narrower width with a scroll bar,
// the counter and up-to-date picture, Clear All and Open Manual.

#include "NotificationViewSupport.h"

#include "notifications/views/NotificationArt.h"

using namespace NotificationViewSupport;

using NotificationPanel = NotificationViewFixture;
using ZelkAudio::PluginNotifications::NotificationArt;

namespace
{
    void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
    {
        SCOPED_TRACE (what);
        EXPECT_NEAR (actual.getX(), expected.getX(), 0.01f);
        EXPECT_NEAR (actual.getY(), expected.getY(), 0.01f);
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.01f);
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.01f);
    }
}

// The layout reads only the pictures' aspect ratios: our art must measure what the layout was worked out for.
TEST (NotificationArt, EveryPictureMeasuresItsCanvas)
{
    const struct { NotificationArt picture; float width, height; } cases[] = {
        { NotificationArt::leftCap, 22, 501 },        { NotificationArt::rightCap, 22, 501 },
        { NotificationArt::divider, 696, 2 },         { NotificationArt::closeNormal, 30, 30 },
        { NotificationArt::closeOver, 30, 30 },       { NotificationArt::closeDown, 30, 30 },
        { NotificationArt::manualNormal, 172, 43 },   { NotificationArt::manualOver, 172, 43 },
        { NotificationArt::manualDown, 172, 43 },     { NotificationArt::clearAllNormal, 129, 43 },
        { NotificationArt::clearAllOver, 129, 43 },   { NotificationArt::clearAllDown, 129, 43 },
        { NotificationArt::dismissNormal, 98, 39 },   { NotificationArt::dismissOver, 98, 39 },
        { NotificationArt::dismissDown, 98, 39 },     { NotificationArt::upToDate, 98, 89 },
        { NotificationArt::badge, 48, 36 },           { NotificationArt::row, 644, 152 },
        { NotificationArt::rowHover, 644, 152 },      { NotificationArt::unreadDot, 12, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.picture);
        const auto drawable = ZelkAudio::PluginNotifications::makeNotificationArt (c.picture);
        ASSERT_NE (drawable, nullptr);
        EXPECT_NEAR (drawable->getDrawableBounds().getWidth(), c.width, 0.01f);
        EXPECT_NEAR (drawable->getDrawableBounds().getHeight(), c.height, 0.01f);
    }

    const auto picture = ZelkAudio::PluginNotifications::defaultNotificationPicture();
    EXPECT_EQ (picture.getWidth(), 48);
    EXPECT_EQ (picture.getHeight(), 48);
}

TEST_F (NotificationPanel, ANewPanelIsTransparentAndLetsClicksThroughWithItsPartsReady)
{
    EXPECT_EQ (panel.getAlpha(), 0.0f);
    bool self = true, children = true;
    panel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    for (juce::Component* part : { (juce::Component*) &panel.getViewport(), (juce::Component*) &panel.closeButton,
                                   (juce::Component*) &panel.getManualButton(),
                                   (juce::Component*) &panel.getClearAllButton(), (juce::Component*) &panel.getCounter() })
        EXPECT_TRUE (part->isVisible()) << part->getName();

    // The up-to-date picture lies above the list.
    EXPECT_GT (panel.getIndexOfChildComponent (&panel.getUpToDate()),
               panel.getIndexOfChildComponent (&panel.getViewport()));
    EXPECT_EQ (panel.closeButton.getButtonText(), "Close");
    EXPECT_EQ (panel.getManualButton().getButtonText(), "Open Manual");
    EXPECT_EQ (panel.getClearAllButton().getButtonText(), "Clear All");
}

TEST_F (NotificationPanel, TheWorkedSizePlacesEveryPart)
{
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (17, 63, 816, 365));
    EXPECT_EQ (panel.getUpToDate().getBounds(), juce::Rectangle<int> (17, 63, 816, 365));
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (811, 14, 29, 29));
    expectNear (panel.getTitleArea(), { 17.5f, 18.5f, 130.0f, 23.0f }, "title");
    EXPECT_EQ (panel.getCounter().getBounds(), juce::Rectangle<int> (147, 14, 46, 34));
    EXPECT_EQ (panel.getManualButton().getBounds(), juce::Rectangle<int> (695, 447, 142, 35));
    EXPECT_EQ (panel.getClearAllButton().getBounds(), juce::Rectangle<int> (15, 446, 110, 36));

    // Empty: the list has the viewport's width and no height, and the picture says all is read.
    EXPECT_EQ (holder().getBounds().getWidth(), 816);
    EXPECT_EQ (holder().getHeight(), 0);
    EXPECT_TRUE (panel.getUpToDate().isVisible());
    EXPECT_EQ (panel.getCounter().getUnreadCount(), 0);

    listThree();
    EXPECT_EQ (holder().getWidth(), 790);
    EXPECT_EQ (holder().getHeight(), 633);
    EXPECT_FALSE (panel.getUpToDate().isVisible());
    EXPECT_EQ (panel.getCounter().getUnreadCount(), 3);

    // Rows 186 px high, 18 px apart and 18 px below the top.
    ASSERT_EQ (holder().getNumRows(), 3);
    EXPECT_EQ (row (0).getBounds(), juce::Rectangle<int> (0, 18, 790, 186));
    EXPECT_EQ (row (1).getBounds(), juce::Rectangle<int> (0, 222, 790, 186));
    EXPECT_EQ (row (2).getBounds(), juce::Rectangle<int> (0, 426, 790, 186));
}

// At or below 0.73 x H the list keeps the full width and shows no bar; above it, it narrows and the bar appears.
TEST_F (NotificationPanel, TheListNarrowsAndScrollsOnlyOnceItsRowsOutgrowTheViewport)
{
    const struct { int rows; int width, height; bool scrolls; } cases[] = {
        { 1, 816, 230, false },
        { 2, 790, 428, true },
        { 3, 790, 633, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rows);
        juce::StringArray listed;
        for (int i = 0; i < c.rows; ++i)
            listed.add (notificationJson ({ { "id", "n" + juce::String (i) }, { "title", "T" } }));

        list (listed);
        EXPECT_EQ (holder().getWidth(), c.width);
        EXPECT_EQ (holder().getHeight(), c.height);
        EXPECT_EQ (panel.getViewport().getVerticalScrollBar().isVisible(), c.scrolls);
        EXPECT_FALSE (panel.getViewport().getHorizontalScrollBar().isVisible());
    }
}

TEST_F (NotificationPanel, TheCounterCountsWhatIsNeitherReadNorDismissed)
{
    listThree();
    EXPECT_EQ (panel.getCounter().getUnreadCount(), 3);

    press (row (1));   // reads b
    EXPECT_EQ (panel.getCounter().getUnreadCount(), 2);

    click (row (0).getDismissButton());   // a leaves the list
    ASSERT_TRUE (runUntil ([&] { return holder().getNumRows() == 2; }));
    EXPECT_EQ (panel.getCounter().getUnreadCount(), 1);
    EXPECT_FALSE (panel.getUpToDate().isVisible());
}

TEST_F (NotificationPanel, ClearAllDismissesEveryListedNotificationAndShowsThePicture)
{
    listThree();
    press (row (0));   // a is read before; clearing must not change that

    click (panel.getClearAllButton());
    ASSERT_TRUE (runUntil ([&] { return manager.visible.isEmpty(); }));

    EXPECT_EQ (holder().getNumRows(), 0);
    EXPECT_EQ (holder().getHeight(), 0);
    EXPECT_TRUE (panel.getUpToDate().isVisible());
    EXPECT_EQ (panel.getCounter().getUnreadCount(), 0);

    // What "filter" now holds, read back from the file by a fresh reader.
    const auto entries = LocalFilter (makeConfig (temp.folder)).readEntries();
    ASSERT_EQ (entries.size(), 3);
    for (const auto& e : entries)
    {
        SCOPED_TRACE (e.id);
        EXPECT_TRUE (e.dismissed);
        EXPECT_EQ (e.read, e.id == "a");
    }

    // An empty list: nothing to do, nothing breaks.
    click (panel.getClearAllButton());
    EXPECT_TRUE (manager.visible.isEmpty());
}

TEST_F (NotificationPanel, OpenManualUsesTheLogoOnlyWhileThereIsOne)
{
    juce::MemoryBlock manual ("%PDF-1.4 stand-in", 17);
    logo.manualData = manual.getData();
    logo.manualDataSize = (int) manual.getSize();
    logo.companyName = "Zelk Audio Test " + juce::Uuid().toString();
    logo.productName = "Hush - Sway Machine";
    const auto companyFolder = logo.getManualFile().getParentDirectory().getParentDirectory();

    // Before the client has found the logo: nothing.
    click (panel.getManualButton());
    EXPECT_TRUE (opener->openedFiles.empty());

    // Found later: the button reads the client's reference at click time.
    logoReference = &logo;
    click (panel.getManualButton());
    ASSERT_EQ (opener->openedFiles.size(), 1u);
    EXPECT_EQ (opener->openedFiles[0], logo.getManualFile());

    companyFolder.deleteRecursively();
}

TEST_F (NotificationPanel, OpenManualAfterTheLogoIsGoneDoesNothing)
{
    // Under the address sanitizer a click reaching the deleted logo would be reported.
    auto shortLived = std::make_unique<PluginLogo> (nullptr, nullptr, nullptr);
    shortLived->setSystemOpener (std::make_unique<hush::test::FakeSystemOpener>());
    logoReference = shortLived.get();
    shortLived.reset();

    click (panel.getManualButton());
    EXPECT_EQ (logoReference.get(), nullptr);
}

TEST_F (NotificationPanel, TheCloseButtonDoesNothingOfItsOwn)
{
    listThree();
    click (panel.closeButton);
    EXPECT_EQ (manager.visible.size(), 3);
    EXPECT_EQ (panel.getAlpha(), 0.0f);
}

// A panel of no size lays out and paints without dividing by zero or drawing outside.
TEST_F (NotificationPanel, DegenerateSizesLayOutAndPaint)
{
    listThree();

    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (850, 0), juce::Point<int> (0, 500),
                       juce::Point<int> (3, 2), juce::Point<int> (4000, 60) })
    {
        SCOPED_TRACE (size.toString());
        panel.setSize (size.x, size.y);
        EXPECT_GE (holder().getHeight(), 0);
        juce::Image target (juce::Image::ARGB, juce::jmax (1, size.x), juce::jmax (1, size.y), true);
        juce::Graphics g (target);
        panel.paintEntireComponent (g, true);
    }
}

// Track and thumb are slimmer than the bar, pushed towards its far side, and inset along it; the thumb lights up
// under the mouse.
TEST (NotificationScrollbar, TrackAndThumbSitInsetTowardsTheFarSide)
{
    ZelkAudio::PluginNotifications::ScrollbarLAF look;
    juce::ScrollBar bar (true);
    const juce::Colour empty (0x00000000), track (0xff393939), thumb (0xff535353), thumbUnderMouse (0xff757575);

    for (bool vertical : { true, false })
        for (bool mouseOver : { false, true })
        {
            SCOPED_TRACE (juce::String (vertical ? "vertical" : "horizontal") + (mouseOver ? ", under the mouse" : ""));

            // Thickness 16, length 200: 2 px off each long side, shifted 3 px further, 10 px off each end.
            juce::Image image (juce::Image::ARGB, vertical ? 16 : 200, vertical ? 200 : 16, true);
            {
                juce::Graphics g (image);
                look.drawScrollbar (g, bar, 0, 0, image.getWidth(), image.getHeight(), vertical, 100, 40, mouseOver, false);
            }

            auto at = [&] (int across, int along)
            {
                return vertical ? image.getPixelAt (across, along) : image.getPixelAt (along, across);
            };

            EXPECT_EQ (at (3, 50), empty);              // the near side stays clear
            EXPECT_EQ (at (10, 5), empty);              // so do the ends
            EXPECT_EQ (at (10, 195), empty);
            EXPECT_EQ (at (10, 30), track);
            EXPECT_EQ (at (10, 120), mouseOver ? thumbUnderMouse : thumb);
        }
}
