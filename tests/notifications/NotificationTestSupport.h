#pragma once

#include "notifications/model/Config.h"
#include "notifications/model/Notification.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace NotificationTestSupport
{
    using namespace ZelkAudio::PluginNotifications;

    /** A fresh folder under the system's temporary folder, removed with everything in it. The name is unique
        across processes: ctest runs tests side by side. */
    struct TemporaryFolder
    {
        TemporaryFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("hush-notifications-test-" + juce::Uuid().toString()))
        {
            folder.createDirectory();
        }

        ~TemporaryFolder() { folder.deleteRecursively(); }

        juce::File folder;
    };

    inline Config makeConfig (const juce::File& dataFolder, const juce::String& serviceUrl = "http://127.0.0.1:9")
    {
        Config config;
        config.productId = "hush-swaymachine";
        config.companyName = "Zelk Audio";
        config.panelAspectRatio = 1.7f;
        config.bubbleScale = 1.0f;
        config.dataFolder = dataFolder;
        config.serviceUrl = juce::URL (serviceUrl);
        return config;
    }

    inline Notification makeNotification (const juce::String& jsonText)
    {
        return Notification (juce::JSON::parse (jsonText));
    }

    inline Notification makeNotification (const juce::String& id, const juce::String& title)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("id", id);
        object->setProperty ("title", title);
        return Notification (juce::var (object.release()));
    }

    inline juce::StringArray idsOf (const juce::Array<Notification>& list)
    {
        juce::StringArray ids;
        for (auto& n : list)
            ids.add (n.get ("id"));
        return ids;
    }

    /** Runs the message loop until done() holds or timeoutMs passed; returns done(). */
    inline bool runUntil (const std::function<bool()>& done, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

    /** Runs the message loop for a while, for checks that nothing happens. */
    inline void runFor (int ms)
    {
        runUntil ([] { return false; }, ms);
    }

    inline juce::MemoryBlock bytesOf (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
        {
            const auto byte = (juce::uint8) v;
            block.append (&byte, 1);
        }
        return block;
    }

    /** The service stand-in (tools/notification-service.py) on 127.0.0.1 and a free port, for one test. */
    class StandInService
    {
    public:
        explicit StandInService (juce::StringArray options = {})
        {
            portFile = folder.folder.getChildFile ("port");
            logFile = folder.folder.getChildFile ("requests.log");

            // -I -S: no user site or environment to read, which starts faster on a busy machine.
            juce::StringArray command { "python3", "-I", "-S", HUSH_NOTIFICATION_SERVICE_SCRIPT,
                                        "--port", "0",
                                        "--port-file", portFile.getFullPathName(),
                                        "--log", logFile.getFullPathName() };
            command.addArray (options);

            if (! process.start (command, 0))
                return;

            // Generous: with every core busy (ctest runs tests side by side) Python took 12 s to start.
            const auto end = juce::Time::getMillisecondCounter() + 60000;
            while (! portFile.existsAsFile() && juce::Time::getMillisecondCounter() < end && process.isRunning())
                juce::Thread::sleep (10);

            port = portFile.loadFileAsString().getIntValue();
        }

        ~StandInService()
        {
            process.kill();
        }

        bool isRunning() const { return port > 0; }

        juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String (port); }
        juce::URL listUrl() const { return juce::URL (baseUrl() + "/listNotifications"); }

        /** The list address with per-request misbehaviours, e.g. { "status", "404" }. */
        juce::URL listUrl (const juce::StringPairArray& overrides) const
        {
            return listUrl().withParameters (overrides);
        }

        /** The requests the stand-in saw, one parsed JSON object each. */
        juce::Array<juce::var> requests() const
        {
            juce::Array<juce::var> result;
            for (auto& line : juce::StringArray::fromLines (logFile.loadFileAsString()))
                if (line.isNotEmpty())
                    result.add (juce::JSON::parse (line));
            return result;
        }

        /** A file in the stand-in's folder, for --answer. */
        juce::File writeAnswer (const juce::String& text) const
        {
            auto file = folder.folder.getChildFile ("answer.json");
            file.replaceWithText (text);
            return file;
        }

        TemporaryFolder folder;
        juce::File portFile, logFile;
        juce::ChildProcess process;
        int port = 0;
    };

    /** An answer file for a stand-in started after it: both live in the caller's folder. */
    inline juce::File writeAnswerFile (const TemporaryFolder& folder, const juce::String& text)
    {
        auto file = folder.folder.getChildFile ("answer.json");
        file.replaceWithText (text);
        return file;
    }
}
