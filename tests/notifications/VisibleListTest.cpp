// The manager's pass from the cached list and the flags to the visible list: what it shows and which flags it
// leaves, a "filter" that cannot be written, and two processes whose lists differ sharing one cache.

#include "NotificationTestSupport.h"

#include "notifications/model/CacheFile.h"
#include "notifications/model/FolderLock.h"
#include "notifications/model/NotificationManager.h"

#include <memory>
#include <vector>

using namespace NotificationTestSupport;

namespace
{
    using Entry = LocalFilter::Entry;

    // Records the ids of every list it is told about, one entry per call, so tests can count calls
    // and check the latest.
    struct RecordingListener : NotificationManager::Listener
    {
        void notificationsChanged (juce::Array<Notification> visible) override { calls.add (idsOf (visible)); }
        juce::Array<juce::StringArray> calls;
    };

    /** A notification from its JSON text, or one with just this id. */
    Notification notificationFrom (const juce::String& idOrJson)
    {
        // A leading brace marks JSON text; anything else is an id, given the title "title <id>".
        return idOrJson.startsWithChar ('{') ? makeNotification (idOrJson) : makeNotification (idOrJson, "title " + idOrJson);
    }

    // Writes the "sync" cache that a NotificationManager opened afterwards reads as its list.
    void writeSync (const juce::File& folder, const juce::StringArray& list)
    {
        juce::Array<juce::MemoryBlock> records;
        for (auto& item : list)
            records.add (serialiseNotification (notificationFrom (item)));
        ASSERT_TRUE (CacheFile::write (folder.getChildFile ("sync"), joinRecords (records)));
    }

    juce::String flagsText (const Entry& e)
    {
        // Flags as three characters in the order bubbleShown, read, dismissed, with "-" for unset:
        // { "a", true, true, false } gives "br-".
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

    // An id listed twice shares one entry, so dismissing it hides both; with duplicate filter
    // entries the first counts; ids compare with case; notifications without an id share the entry
    // with the empty id, yet are never shown.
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
        // The cache drops what the answer drops: an element without id is never shown.
        { "a notification without id is not shown", {}, { "{\"title\":\"x\"}", "a" }, { "a" }, { "---", "---" } },
        { "unlisted ids do not matter", { { "gone", false, false, true }, { "b", false, true, false } }, { "b" }, { "b" },
          { "-r-" } },
        { "nothing listed", { { "a", false, false, true } }, {}, {}, {} },
    };

    for (auto& c : cases)
    {
        TemporaryFolder temp;
        // The filter is written before the manager opens, as a previous session would have left
        // it.
        LocalFilter (makeConfig (temp.folder)).writeEntries ({ c.entries.data(), (int) c.entries.size() });
        writeSync (temp.folder, c.listed);

        NotificationManager manager (makeConfig (temp.folder));
        RecordingListener listener;
        manager.addListener (&listener);

        // Adding a listener delivers the current visible list at once, so the last call holds what
        // the opening showed.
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

TEST (VisibleList, ANewListIsOnePassAndOneCallToEachListener)
{
    TemporaryFolder temp;
    NotificationManager manager (makeConfig (temp.folder));
    RecordingListener listener;
    manager.addListener (&listener);

    manager.handleAnswer (true, R"([{"id":"a"},{"id":"b"},{"id":"c"}])");
    ASSERT_TRUE (runUntil ([&] { return listener.calls.getLast().size() == 3; }));
    runFor (100);
    // One call on adding the listener and one for the new answer; the runFor before it gives any
    // stray later call time to arrive.
    EXPECT_EQ (listener.calls.size(), 2);

    // Dismissing everything at once is one change too.
    manager.filter.changeEntries (manager.visible, [] (Entry& e) { e.dismissed = true; }, true);
    EXPECT_EQ (listener.calls.size(), 3);
    EXPECT_TRUE (listener.calls.getLast().isEmpty());

    manager.removeListener (&listener);
}

// The listener flips a's read flag every time it is told, which changes the filter again; the
// calls must stop on their own, between 1 and 10 of them.
TEST (VisibleList, AListenerThatChangesFlagsWhenToldIsNotFollowedForEver)
{
    TemporaryFolder temp;
    writeSync (temp.folder, { "a", "b" });
    NotificationManager manager (makeConfig (temp.folder));

    struct Toggler : NotificationManager::Listener
    {
        explicit Toggler (NotificationManager& m) : manager (m) {}

        void notificationsChanged (juce::Array<Notification>) override
        {
            ++calls;
            auto entry = manager.filter.findEntry (makeNotification ("a", {}));
            entry.read = ! entry.read;
            manager.filter.updateEntry (entry, true);
        }

        NotificationManager& manager;
        int calls = 0;
    } toggler (manager);

    manager.addListener (&toggler);
    // Reset, because adding the listener already called it once, which also flipped a.
    toggler.calls = 0;

    manager.filter.updateEntry ({ "b", false, true, false }, true);
    EXPECT_GE (toggler.calls, 1);
    EXPECT_LE (toggler.calls, 10);
    manager.removeListener (&toggler);
}

TEST (VisibleList, AFilterThatCannotBeWrittenChangesNothingAndTellsNobody)
{
    TemporaryFolder temp;
    // A folder where the "filter" file would go, so every write of the flags fails.
    ASSERT_TRUE (temp.folder.getChildFile ("filter").createDirectory());
    writeSync (temp.folder, { "a", "b" });

    // Every listed notification shows: there are no flags to hide any.
    NotificationManager manager (makeConfig (temp.folder));
    RecordingListener listener;
    manager.addListener (&listener);
    EXPECT_EQ (listener.calls.getLast(), juce::StringArray ({ "a", "b" }));

    struct FilterListener : LocalFilter::Listener
    {
        void filterChanged (const juce::Array<Entry>&) override { ++calls; }
        int calls = 0;
    } filterListener;

    manager.filter.addListener (&filterListener);
    filterListener.calls = 0;

    const auto a = makeNotification ("a", {});
    // Four different ways of writing a flag, each of which must fail without effect.
    manager.filter.addEntry ({ "x", false, false, true });
    manager.filter.getOrCreateEntry (makeNotification ("y", {}));
    manager.filter.updateEntry ({ "a", false, false, true }, true);
    manager.filter.changeEntries ({ a }, [] (Entry& e) { e.dismissed = true; }, true);

    // No filter listener call, no call beyond the one from adding the listener, no entries stored,
    // and the folder still in place.
    EXPECT_EQ (filterListener.calls, 0);
    EXPECT_EQ (listener.calls.size(), 1);
    EXPECT_TRUE (manager.filter.readEntries().isEmpty());
    EXPECT_TRUE (temp.folder.getChildFile ("filter").isDirectory());

    manager.filter.removeListener (&filterListener);
    manager.removeListener (&listener);
}

TEST (VisibleList, TwoInstancesListingDifferentNotificationsKeepEachOthersFlags)
{
    // Two instances (two hosts, say) share the cache folder; each was handed its own list.
    TemporaryFolder temp;
    writeSync (temp.folder, { "a", "b" });
    NotificationManager first (makeConfig (temp.folder));
    // The first manager lists a and b and dismisses a; the second opens after the cache is
    // rewritten with c and d, and dismisses c.
    first.filter.changeEntries ({ makeNotification ("a", {}) }, [] (Entry& e) { e.dismissed = true; }, true);

    writeSync (temp.folder, { "c", "d" });
    NotificationManager second (makeConfig (temp.folder));
    second.filter.changeEntries ({ makeNotification ("c", {}) }, [] (Entry& e) { e.dismissed = true; }, true);

    // Each goes on changing its own flags, which makes each work its list out again, several times over.
    for (int round = 0; round < 3; ++round)
    {
        // b's read flag alternates and ends set after round 2; d's bubbleShown is set each time.
        // Every write must keep the other manager's entries, not just its own listed ones.
        first.filter.updateEntry ({ "b", false, round % 2 == 0, false }, true);
        second.filter.updateEntry ({ "d", true, false, false }, true);
    }

    EXPECT_EQ (idsOf (first.visible), juce::StringArray ({ "b" }));
    EXPECT_EQ (idsOf (second.visible), juce::StringArray ({ "d" }));

    juce::StringArray stored;
    for (auto& e : LocalFilter (makeConfig (temp.folder)).readEntries())
        stored.add (e.id + ":" + flagsText (e));
    // Entries are stored in the order they were first created, with each manager's changes merged.
    EXPECT_EQ (stored, juce::StringArray ({ "a:--d", "b:-r-", "c:--d", "d:b--" }));

    // A third opening that lists all four shows what neither dismissed.
    writeSync (temp.folder, { "a", "b", "c", "d" });
    NotificationManager third (makeConfig (temp.folder));
    // The third manager lists all four; a and c are dismissed, so only b and d show.
    EXPECT_EQ (idsOf (third.visible), juce::StringArray ({ "b", "d" }));
}

TEST (VisibleList, UnlistedFlagsGoOnlyPastTheBoundOldestFirst)
{
    TemporaryFolder temp;
    juce::Array<Entry> entries;
    // The filter starts full at LocalFilter::maxEntries, with only old0 dismissed.
    for (int i = 0; i < LocalFilter::maxEntries; ++i)
        entries.add ({ "old" + juce::String (i), false, false, i == 0 });
    LocalFilter (makeConfig (temp.folder)).writeEntries (entries);

    writeSync (temp.folder, { "old0", "new1", "new2" });
    NotificationManager manager (makeConfig (temp.folder));

    const auto stored = manager.filter.readEntries();
    ASSERT_EQ (stored.size(), LocalFilter::maxEntries);
    EXPECT_EQ (stored[0].id, "old0");   // listed: kept, with its flag
    EXPECT_TRUE (stored[0].dismissed);
    // Listing old0, new1 and new2 adds two entries; to stay at the bound, the two oldest unlisted,
    // old1 and old2, go, while old0 is kept because it is listed, and the new ones go at the end.
    EXPECT_EQ (stored[1].id, "old3");   // the two oldest unlisted made room
    EXPECT_EQ (stored.getLast().id, "new2");
    EXPECT_EQ (idsOf (manager.visible), juce::StringArray ({ "new1", "new2" }));
}

TEST (VisibleList, KeepsTheNewestNotificationsInTheirOrder)
{
    auto at = [] (const char* id, juce::int64 time)
    {
        return makeNotification ("{\"id\":\"" + juce::String (id) + "\",\"publicationTime\":" + juce::String (time) + "}");
    };

    struct Case { const char* name; juce::Array<Notification> list; int count; juce::StringArray kept; };
    const Case cases[] = {
        { "short lists stay", { at ("a", 1), at ("b", 2) }, 2, { "a", "b" } },
        { "the oldest go", { at ("a", 5), at ("b", 1), at ("c", 9), at ("d", 3) }, 2, { "a", "c" } },
        { "ties keep the earlier", { at ("a", 1), at ("b", 1), at ("c", 1) }, 2, { "a", "b" } },
        { "no time is the oldest", { makeNotification ("x", "X"), at ("a", 1) }, 1, { "a" } },
    };

    for (auto& c : cases)
        EXPECT_EQ (idsOf (NotificationManager::newestOf (c.list, c.count)), c.kept) << c.name;

    // An answer with more than the manager keeps.
    TemporaryFolder temp;
    NotificationManager manager (makeConfig (temp.folder));
    juce::StringArray items;
    // maxKept + 20 notifications with rising times 1000 + i, so the newest maxKept start at n20.
    for (int i = 0; i < NotificationManager::maxKept + 20; ++i)
        items.add ("{\"id\":\"n" + juce::String (i) + "\",\"publicationTime\":" + juce::String (1000 + i) + "}");
    manager.handleAnswer (true, "[" + items.joinIntoString (",") + "]");

    // Kept at once, and only those go to the cache: every later step would trim a longer list again.
    ASSERT_EQ (manager.notifications.size(), NotificationManager::maxKept);
    EXPECT_EQ (manager.notifications.getFirst().get ("id"), "n20");
    const auto syncFile = temp.folder.getChildFile ("sync");
    // The sync cache is written later, so the test waits for the file to have content.
    ASSERT_TRUE (runUntil ([&] { return syncFile.getSize() > 0; }));
    const auto records = splitRecords (CacheFile::read (syncFile));
    ASSERT_EQ (records.size(), NotificationManager::maxKept);
    const auto firstStored = decodeSyncRecord (records.getFirst());
    ASSERT_TRUE (firstStored.has_value());
    EXPECT_EQ (firstStored->get ("id"), "n20");

    // The visible list follows through the message loop, so it is waited for as well.
    ASSERT_TRUE (runUntil ([&] { return manager.visible.size() == NotificationManager::maxKept; }));
    EXPECT_EQ (manager.visible.getFirst().get ("id"), "n20");
}

TEST (VisibleList, AFlagChangeWaitsForAnotherProcessAndKeepsWhatItWrote)
{
    // Another process (flock(1) here) holds the cache folder's lock file and writes its own flags meanwhile.
    TemporaryFolder temp;
    LocalFilter filter (makeConfig (temp.folder));
    const auto held = temp.folder.getChildFile ("held");
    // The other process marks that it holds the lock by creating "held", waits 0.3 s, then
    // replaces "filter" through a temporary file with its own contents, which the final check
    // reads as the entry "ext" with only the read flag set.
    const auto script = "cd " + temp.folder.getFullPathName().quoted ('\'') + " && touch held && sleep 0.3"
                        " && printf '\\007\\000\\000\\000\\000\\000\\000\\000ext\\000\\000\\001\\000' > filter.part"
                        " && mv filter.part filter";

    juce::ChildProcess other;
    const auto lockFile = temp.folder.getChildFile (FolderLock::lockFileName).getFullPathName();
    ASSERT_TRUE (other.start (juce::StringArray { "flock", lockFile, "-c", script }, 0));
    // Waits until the lock is surely held before changing a flag; a process that ended without
    // creating "held" fails the next check.
    ASSERT_TRUE (runUntil ([&] { return held.exists() || ! other.isRunning(); }, 20000));
    ASSERT_TRUE (held.exists());

    // Called while the other process still holds the lock, so it waits for the lock and then
    // writes after the other's file is in place.
    filter.updateEntry ({ "a", false, false, true }, false);
    other.waitForProcessToFinish (20000);

    juce::StringArray stored;
    for (auto& e : filter.readEntries())
        stored.add (e.id + ":" + flagsText (e));
    // Both entries survive: the other process's "ext" first, as it was already in the file, then
    // "a", dismissed.
    EXPECT_EQ (stored, juce::StringArray ({ "ext:-r-", "a:--d" }));
}
