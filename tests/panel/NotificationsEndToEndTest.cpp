// The product editor against the notification service stand-in: the bubble announces what the service lists, the
// product logo opens the panel with a row for each, and a dismissed one stays away. Also the size pictures are kept
// at, measured on the product's layout.

#include "tests/controls/MouseEvents.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/notifications/NotificationTestSupport.h"

#include "notifications/model/NotificationPictures.h"
#include "notifications/views/Client.h"
#include "panel/HushSwayMachineAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hush::test;

namespace
{
    juce::String pictureBase64 (int side = 8)
    {
        juce::Image picture (juce::Image::RGB, side, side, true);
        picture.clear (picture.getBounds(), juce::Colours::orange);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (picture, png);
        return juce::Base64::toBase64 (png.getData(), png.getDataSize());
    }

    juce::String threeNotifications()
    {
        const auto now = juce::Time::currentTimeMillis();
        juce::Array<juce::var> list;

        for (int i = 1; i <= 3; ++i)
        {
            auto object = std::make_unique<juce::DynamicObject>();
            object->setProperty ("id", "news-" + juce::String (i));
            object->setProperty ("publicationTime", now - i * 86400000LL);
            object->setProperty ("productId", "hush-swaymachine");
            object->setProperty ("title", "Notification " + juce::String (i));
            object->setProperty ("body", "Body of notification " + juce::String (i) + ".");
            object->setProperty ("url", "https://zelkaudio.example/news/" + juce::String (i));
            object->setProperty ("metaJson", "{}");
            object->setProperty ("imageBase64", i == 1 ? pictureBase64() : juce::String());
            list.add (juce::var (object.release()));
        }

        return juce::JSON::toString (juce::var (list), true);
    }

    /** The product editor whose logo's client asks the stand-in: the panel's own configuration with only the
        service address replaced (this build may name none). */
    struct EditorAgainstStandIn
    {
        EditorAgainstStandIn()
        {
            std::unique_ptr<juce::AudioProcessorEditor> made (processor.createEditor());
            editor.reset (dynamic_cast<HushSwayMachineAudioProcessorEditor*> (made.get()));
            if (editor != nullptr)
                made.release();
        }

        void pointAt (const NotificationTestSupport::StandInService& service)
        {
            auto& logo = editor->mainPanel.productLogo;
            auto config = *logo.getNotificationConfig();
            config.serviceUrl = juce::URL (service.baseUrl());
            logo.setNotificationConfig (config);
        }

        ScopedTemporaryHome home;
        HushSwayMachineAudioProcessor processor;
        std::unique_ptr<HushSwayMachineAudioProcessorEditor> editor;
    };

    juce::StringArray rowIds (ZelkAudio::PluginNotifications::Client& client)
    {
        juce::StringArray ids;
        auto& holder = client.panel.getHolder();
        for (int i = 0; i < holder.getNumRows(); ++i)
            ids.add (holder.getRow (i)->getNotification().get ("id"));
        return ids;
    }

    void dismissRow (ZelkAudio::PluginNotifications::Client& client, const juce::String& id)
    {
        auto& holder = client.panel.getHolder();
        for (int i = 0; i < holder.getNumRows(); ++i)
            if (holder.getRow (i)->getNotification().get ("id") == id)
                holder.getRow (i)->getDismissButton().triggerClick();

        dispatchUntil ([&] { return ! rowIds (client).contains (id); });
    }
}

TEST (NotificationsEndToEnd, TheProductEditorAnnouncesTheServicesNotificationsAndTheLogoOpensThePanel)
{
    NotificationTestSupport::TemporaryFolder answers;
    NotificationTestSupport::StandInService service (
        { "--answer", NotificationTestSupport::writeAnswerFile (answers, threeNotifications()).getFullPathName() });
    ASSERT_TRUE (service.isRunning());

    EditorAgainstStandIn setup;
    ASSERT_NE (setup.editor, nullptr);
    auto& editor = *setup.editor;
    editor.setVisible (true);
    ASSERT_TRUE (dispatchUntil ([&] { return editor.getPluginWindowHandler() != nullptr; }));

    auto& logo = editor.mainPanel.productLogo;
    const auto& config = *logo.getNotificationConfig();
    EXPECT_EQ (config.dataFolder, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                      .getChildFile ("Zelk Audio/PNClient/hush-swaymachine"));
    EXPECT_EQ (logo.getNotificationClient() != nullptr, config.isValid()) << "the build's own address decides";

    setup.pointAt (service);
    auto* client = logo.getNotificationClient();
    ASSERT_NE (client, nullptr);

    // Attached over the editor, bubble under the logo, announcing the three (the request goes out after 1 s).
    ASSERT_TRUE (dispatchUntil ([&] { return client->bubble.getUnreadCount() == 3; }, 30000));
    EXPECT_EQ (client->getParentComponent(), &editor);
    EXPECT_EQ (client->getBounds(), editor.getLocalBounds());
    ASSERT_TRUE (dispatchUntil ([&] { return client->bubble.getAlpha() == 1.0f; }));

    const auto logoBounds = logo.getBoundsInParent() + editor.mainPanel.getPosition();
    const auto bubble = client->bubble.getBounds();
    EXPECT_EQ (bubble.getHeight(), logoBounds.getHeight());
    EXPECT_NEAR (bubble.getCentreX(), logoBounds.getCentreX(), 1);
    EXPECT_GE (bubble.getY(), logoBounds.getBottom());
    EXPECT_EQ (service.requests().size(), 1);

    // The snapshot shows the bubble's blue under the logo.
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true);
    EXPECT_EQ (snapshot.getPixelAt (bubble.getX() + 2, bubble.getBottom() - 4).getARGB(), 0xff2f71f1u);

    // A click on the logo opens the panel below it and fades the bubble out; a second one closes it.
    const auto centre = logo.getLocalBounds().getCentre().toFloat();
    logo.mouseDown (mouseEvent (logo, centre, leftButton));
    logo.mouseUp (mouseEvent (logo, centre, leftButton));
    EXPECT_TRUE (client->isPanelOpen());
    ASSERT_TRUE (dispatchUntil ([&] { return client->panel.getAlpha() == 1.0f && client->bubble.getAlpha() == 0.0f; }));
    EXPECT_GT (client->panel.getWidth(), 0);
    EXPECT_GE (client->panel.getY(), logoBounds.getBottom() + 10);
    EXPECT_LE (client->panel.getRight(), editor.getWidth() - 10);

    // One row a notification, in the service's order; only the first brought a picture.
    ASSERT_EQ (rowIds (*client), juce::StringArray ({ "news-1", "news-2", "news-3" }));
    auto& holder = client->panel.getHolder();
    EXPECT_EQ (holder.getRow (0)->getPicture().getWidth(), 8);
    EXPECT_FALSE (holder.getRow (1)->getPicture().isValid());
    EXPECT_TRUE (client->panel.getViewport().isVisible());

    // Dismissing one leaves two, also after closing and opening the panel again.
    dismissRow (*client, "news-2");
    EXPECT_EQ (rowIds (*client), juce::StringArray ({ "news-1", "news-3" }));
    client->togglePanel();
    ASSERT_TRUE (dispatchUntil ([&] { return client->panel.getAlpha() == 0.0f; }));
    logo.mouseDown (mouseEvent (logo, centre, leftButton));
    logo.mouseUp (mouseEvent (logo, centre, leftButton));
    ASSERT_TRUE (dispatchUntil ([&] { return client->panel.getAlpha() == 1.0f; }));
    EXPECT_EQ (rowIds (*client), juce::StringArray ({ "news-1", "news-3" }));
    EXPECT_EQ (client->bubble.getUnreadCount(), 2);

    // With the panel open a click at the logo's place reaches the client, which closes it.
    EXPECT_EQ (editor.getComponentAt (logoBounds.getCentre()), client);
    client->mouseDown (mouseEvent (*client, logoBounds.getCentre().toFloat(), leftButton));
    EXPECT_FALSE (client->isPanelOpen());
    EXPECT_TRUE (dispatchUntil ([&] { return client->panel.getAlpha() == 0.0f; }));
    EXPECT_EQ (editor.getComponentAt (logoBounds.getCentre()), &logo);
}

TEST (NotificationsEndToEnd, ASecondEditorShowsTheCacheWithoutAnnouncingAgainOrTheDismissedOne)
{
    NotificationTestSupport::TemporaryFolder answers;
    NotificationTestSupport::StandInService service (
        { "--answer", NotificationTestSupport::writeAnswerFile (answers, threeNotifications()).getFullPathName() });
    ASSERT_TRUE (service.isRunning());

    EditorAgainstStandIn setup;
    ASSERT_NE (setup.editor, nullptr);
    setup.pointAt (service);
    ASSERT_TRUE (dispatchUntil ([&] {
        auto* c = setup.editor->mainPanel.productLogo.getNotificationClient();
        return c != nullptr && c->bubble.getUnreadCount() == 3; }, 30000));

    // Closing the editor with a client in it and one notification dismissed, then opening another on the same cache.
    dismissRow (*setup.editor->mainPanel.productLogo.getNotificationClient(), "news-1");
    setup.editor.reset();
    std::unique_ptr<juce::AudioProcessorEditor> made (setup.processor.createEditor());
    setup.editor.reset (dynamic_cast<HushSwayMachineAudioProcessorEditor*> (made.release()));
    setup.pointAt (service);

    auto* client = setup.editor->mainPanel.productLogo.getNotificationClient();
    ASSERT_NE (client, nullptr);
    EXPECT_EQ (client->bubble.getUnreadCount(), 2) << "from the cache, before any request";
    EXPECT_FALSE (client->bubble.isTimerRunning());
    EXPECT_EQ (rowIds (*client), juce::StringArray ({ "news-2", "news-3" }));

    // The new editor's own request lists all three again; the dismissed one stays away.
    EXPECT_TRUE (dispatchUntil ([&] { return service.requests().size() == 2; }, 30000));
    dispatchFor (500);
    EXPECT_EQ (rowIds (*client), juce::StringArray ({ "news-2", "news-3" }));
}

TEST (NotificationsEndToEnd, PicturesAreKeptAtTheLargestSizeARowOfTheProductEditorDraws)
{
    EditorAgainstStandIn setup;
    ASSERT_NE (setup.editor, nullptr);
    auto& editor = *setup.editor;
    ASSERT_TRUE (dispatchUntil ([&] { return editor.getPluginWindowHandler() != nullptr; }));

    // A client asking where nothing listens: only the answer handed over below is listed.
    auto& logo = editor.mainPanel.productLogo;
    auto config = *logo.getNotificationConfig();
    config.serviceUrl = juce::URL ("http://127.0.0.1:9");
    logo.setNotificationConfig (config);
    auto* client = logo.getNotificationClient();
    ASSERT_NE (client, nullptr);

    // The editor at the largest size it can take; one row, which then takes the list's whole width.
    const auto& handler = *editor.getPluginWindowHandler();
    editor.setSize (juce::roundToInt (handler.maxScale * handler.baseWidth),
                    juce::roundToInt (handler.maxScale * handler.baseHeight));
    ASSERT_TRUE (dispatchUntil ([&] { return client->getBounds() == editor.getLocalBounds(); }));

    client->notificationManager.handleAnswer (true, "[{\"id\":\"big\",\"imageBase64\":\"" + pictureBase64 (600) + "\"}]");
    auto& holder = client->panel.getHolder();
    ASSERT_TRUE (dispatchUntil ([&] { return holder.getNumRows() == 1; }));
    client->togglePanel();
    ASSERT_TRUE (dispatchUntil ([&] { return client->panel.getAlpha() == 1.0f; }));

    const auto drawn = holder.getRow (0)->getImageArea();
    EXPECT_EQ (drawn.getWidth(), drawn.getHeight());
    EXPECT_EQ (ZelkAudio::PluginNotifications::maxShownPictureSide, (int) std::ceil (drawn.getWidth())) << drawn.getWidth();
    EXPECT_EQ (holder.getRow (0)->getPicture().getWidth(), ZelkAudio::PluginNotifications::maxShownPictureSide);
}

TEST (NotificationsEndToEnd, EditorSnapshotDrawsWhatTheServiceListsWithThePanelOpen)
{
    NotificationTestSupport::TemporaryFolder answers;
    NotificationTestSupport::StandInService service (
        { "--answer", NotificationTestSupport::writeAnswerFile (answers, threeNotifications()).getFullPathName() });
    ASSERT_TRUE (service.isRunning());

    const auto shot = answers.folder.getChildFile ("shot.png");
    juce::ChildProcess snapshot;
    ASSERT_TRUE (snapshot.start (juce::StringArray { HUSH_EDITOR_SNAPSHOT_PATH, "--out", shot.getFullPathName(),
                                                     "--notifications", service.baseUrl(), "--panel" }));
    const auto output = snapshot.readAllProcessOutput();
    ASSERT_TRUE (snapshot.waitForProcessToFinish (60000));

    EXPECT_EQ (snapshot.getExitCode(), 0u) << output;
    EXPECT_FALSE (output.contains ("no notifications")) << output;
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (shot).getWidth(), 786) << output;
}
