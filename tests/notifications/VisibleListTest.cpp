// The manager's pass from the cached list and the flags to the visible list: what it shows and which flags it
// leaves, a "filter" that cannot be written, and two processes whose lists differ sharing one cache.

#include "NotificationTestSupport.h"

#include "notifications/CacheFile.h"
#include "notifications/CacheRecords.h"
#include "notifications/NotificationManager.h"

#include <memory>
#include <vector>

using namespace NotificationTestSupport;

namespace
{
    using Entry = LocalFilter::Entry;

    struct RecordingListener : NotificationManager::Listener
    {
        void notificationsChanged (juce::Array<Notification> visible) override { calls.add (idsOf (visible)); }
        juce::Array<juce::StringArray> calls;
    };

    /** A notification from its JSON text, or one with just this id. */
    Notification notificationFrom (const juce::String& idOrJson)
    {
        return idOrJson.startsWithChar ('{') ? makeNotification (idOrJson) : makeNotification (idOrJson, "title " + idOrJson);
    }

    void writeSync (const juce::File& folder, const juce::StringArray& list)
    {
        juce::Array<juce::MemoryBlock> records;
        for (auto& item : list)
            records.add (serialiseNotification (notificationFrom (item)));
        ASSERT_TRUE (CacheFile::write (folder.getChildFile ("sync"), joinRecords (records)));
    }

    juce::String flagsText (const Entry& e)
    {
        return juce::String (e.bubbleShown ? "b" : "-") + (e.read ? "r" : "-") + (e.dismissed ? "d" : "-");
    }
}

TEST (VisibleList, ShowsWhatIsNotDismissedAndKeepsEveryListedFlag)
{
    struct Case
    {
        const char* name;
        std::vector<Entry> entries;    // "filter" before the opening
        juce::StringArray listed;      // "sync" before the opening: ids, or JSON objects
        juce::StringArray visible;     // ids the listeners receive
        juce::StringArray flags;       // flags of each listed notification afterwards, as "brd"
    };

    const Case cases[] = {
        { "no flags yet", {}, { "a", "b", "c" }, { "a", "b", "c" }, { "---", "---", "---" } },
        { "one dismissed", { { "b", true, true, true } }, { "a", "b", "c" }, { "a", "c" }, { "---", "brd", "---" } },
        { "flags kept", { { "a", true, true, false }, { "c", true, false, false } }, { "a", "b", "c" },
          { "a", "b", "c" }, { "br-", "---", "b--" } },
        { "an id listed twice", { { "a", false, false, true } }, { "a", "b", "a" }, { "b" }, { "--d", "---", "--d" } },
        { "the first of two entries counts", { { "a", false, false, true }, { "a", true, true, false } }, { "a" }, {},
          { "--d" } },
        { "ids compare with case", { { "A", false, false, true } }, { "a" }, { "a" }, { "---" } },
        { "notifications without id share one entry", { { "", false, true, true } },
          { "{\"title\":\"x\"}", "a", "{\"body\":\"y\"}" }, { "a" }, { "-rd", "---", "-rd" } },
        { "a notification without id gets flags too", {}, { "{\"title\":\"x\"}", "a" }, { "", "a" }, { "---", "---" } },
        { "unlisted ids do not matter", { { "gone", false, false, true }, { "b", false, true, false } }, { "b" }, { "b" },
          { "-r-" } },
        { "nothing listed", { { "a", false, false, true } }, {}, {}, {} },
    };

    for (auto& c : cases)
    {
        TemporaryFolder temp;
        LocalFilter (makeConfig (temp.folder)).writeEntries ({ c.entries.data(), (int) c.entries.size() });
        writeSync (temp.folder, c.listed);

        NotificationManager manager (makeConfig (temp.folder));
        RecordingListener listener;
        manager.addListener (&listener);

        EXPECT_EQ (listener.calls.getLast(), c.visible) << c.name;

        juce::StringArray flags;
        for (auto& item : c.listed)
        {
            const auto entry = manager.filter.findEntry (notificationFrom (item));
            flags.add (flagsText (entry));
        }
        EXPECT_EQ (flags, c.flags) << c.name;

        manager.removeListener (&listener);
    }
}
