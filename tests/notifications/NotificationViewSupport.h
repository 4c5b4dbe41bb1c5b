#pragma once

#include "NotificationTestSupport.h"
#include "controls/MouseEvents.h"
#include "platform/FakeSystemOpener.h"

#include "controls/PluginLogo.h"
#include "notifications/model/NotificationManager.h"
#include "notifications/views/NotificationsComponent.h"

namespace NotificationViewSupport
{
    using namespace NotificationTestSupport;

    /** A notification object as the service sends it, from pairs of field names and texts. */
    inline juce::String notificationJson (std::initializer_list<std::pair<const char*, juce::String>> fields)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        for (auto& [key, value] : fields)
            object->setProperty (key, value);
        return juce::JSON::toString (juce::var (object.release()), true);
    }

    /** The notification panel at the worked size 850 x 500 over a manager on a temporary data folder (no service
        address, so nothing is ever requested), with a product logo whose opener is a fake. The logo is not known to
        the panel until a test sets logoReference, as when the client has not found it yet. */
    struct NotificationViewFixture : ::testing::Test
    {
        TemporaryFolder temp;
        NotificationManager manager { makeConfig (temp.folder, "") };
        PluginLogo logo { nullptr, nullptr, nullptr };
        hush::test::FakeSystemOpener* opener = nullptr;
        juce::WeakReference<PluginLogo> logoReference;
        ZelkAudio::PluginNotifications::NotificationsComponent panel { manager, &logoReference };

        NotificationViewFixture()
        {
            auto fake = std::make_unique<hush::test::FakeSystemOpener>();
            opener = fake.get();
            logo.setSystemOpener (std::move (fake));
            panel.setBounds (0, 0, 850, 500);
        }

        /** Lists these notifications (JSON objects) through the manager, as the service's answer would. */
        void list (const juce::StringArray& notifications)
        {
            const auto answer = "[" + notifications.joinIntoString (",") + "]";
            const auto parsed = juce::JSON::parse (answer);
            juce::StringArray ids;
            for (const auto& n : *parsed.getArray())
                ids.add (n["id"].toString());

            manager.handleAnswer (true, answer);
            ASSERT_TRUE (runUntil ([&] { return idsOf (manager.visible) == ids && holder().getNumRows() == ids.size(); }));
        }

        /** Three plain notifications "a", "b", "c" with links. */
        void listThree()
        {
            list ({ notificationJson ({ { "id", "a" }, { "title", "A" }, { "url", "https://zelkaudio.example/a" } }),
                    notificationJson ({ { "id", "b" }, { "title", "B" }, { "url", "https://zelkaudio.example/b" } }),
                    notificationJson ({ { "id", "c" }, { "title", "C" }, { "url", "https://zelkaudio.example/c" } }) });
        }

        ZelkAudio::PluginNotifications::NotificationsHolder& holder() { return panel.getHolder(); }

        ZelkAudio::PluginNotifications::NotificationElement& row (int index)
        {
            auto* r = holder().getRow (index);
            EXPECT_NE (r, nullptr);
            return *r;
        }

        LocalFilter::Entry entryOf (const juce::String& id)
        {
            return manager.filter.findEntry (makeNotification (id, {}));
        }

        /** A left (or other) button press on a row, at its middle. */
        void press (ZelkAudio::PluginNotifications::NotificationElement& r, juce::ModifierKeys mods = hush::test::leftButton)
        {
            r.mouseDown (hush::test::mouseEvent (r, r.getLocalBounds().getCentre().toFloat(), mods));
        }

        /** A click as JUCE delivers it to a button: posted, then handled by the message loop (the button may be
            gone afterwards). */
        static void click (juce::Button& button)
        {
            button.triggerClick();
            runFor (30);
        }
    };
}
