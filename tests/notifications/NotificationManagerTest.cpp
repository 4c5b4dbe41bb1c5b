// The manager: the cached list at opening, the visible list from the flags, the one request and its answer, shown
// also beside another editor on the same cache and when it cannot be cached.

#include "NotificationTestSupport.h"

#include "notifications/model/NotificationManager.h"

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace NotificationTestSupport;

namespace
{
    // Records the ids of every visible list the manager reports, one entry per call, so that tests
    // can tell from the count of calls whether an answer reached the listener at all.
    struct RecordingListener : NotificationManager::Listener
    {
        // Only the ids are kept, in the order given, so a test's expectations compare order as
        // well as membership.
        void notificationsChanged (juce::Array<Notification> visible) override { calls.add (idsOf (visible)); }

        // Gives an empty array both before any call and after a call with an empty list; tests
        // that need to tell these apart check calls.size() too.
        juce::StringArray last() const { return calls.isEmpty() ? juce::StringArray() : calls.getLast(); }

        juce::Array<juce::StringArray> calls;
    };

    // An answer body in the service's shape, three objects with id and title; the tests expect
    // exactly "a", "b", "c", in that order, once it is shown.
    const juce::String threeAnswer = R"([{"id":"a","title":"A"},{"id":"b","title":"B"},{"id":"c","title":"C"}])";

    /** A manager and a listener on one data folder; the manager's own timer never fires within a test's first
        second unless the test runs the loop that long. */
    struct Opening
    {
        // Adding the listener already gives it one call, with what the cache held at opening,
        // which is why tests expect calls.size() to be 1 before any answer.
        explicit Opening (const Config& config) : manager (std::make_unique<NotificationManager> (config))
        {
            manager->addListener (&listener);
        }

        // Removing the listener here, before any member is destroyed, is what keeps the manager
        // from calling a listener that no longer exists: listener is declared after manager and so
        // is destroyed first.
        ~Opening()
        {
            manager->removeListener (&listener);
        }

        std::unique_ptr<NotificationManager> manager;
        RecordingListener listener;
    };

    // Reads the flag entries through a fresh LocalFilter on the same folder, so a test sees what
    // is on disk and not the manager's own copy in memory.
    juce::Array<LocalFilter::Entry> entriesIn (const juce::File& folder)
    {
        return LocalFilter (makeConfig (folder)).readEntries();
    }

    juce::StringArray entryIds (const juce::Array<LocalFilter::Entry>& entries)
    {
        juce::StringArray ids;
        for (auto& e : entries)
            ids.add (e.id);
        return ids;
    }
}

// handleAnswer changes nothing visible at once; the list appears only after the worker has written
// the sync file, and the flag file then holds one entry per id in answer order.
TEST (NotificationManager, WithoutACacheNothingShowsUntilSyncIsWritten)
{
    TemporaryFolder temp;
    Opening opening (makeConfig (temp.folder));
    EXPECT_EQ (opening.listener.calls.size(), 1);
    EXPECT_TRUE (opening.listener.last().isEmpty());

    opening.manager->handleAnswer (true, threeAnswer);
    EXPECT_TRUE (opening.manager->visible.isEmpty());   // nothing before the worker confirms the file

    ASSERT_TRUE (runUntil ([&] { return opening.listener.last().size() == 3; }));
    EXPECT_EQ (opening.listener.last(), juce::StringArray ({ "a", "b", "c" }));
    EXPECT_GT (temp.folder.getChildFile ("sync").getSize(), 0);
    EXPECT_EQ (entryIds (entriesIn (temp.folder)), juce::StringArray ({ "a", "b", "c" }));
}

// The second opening shows the cached list in its very first call, and the same answer then adds
// no call within 300 ms.
TEST (NotificationManager, ASecondOpeningShowsTheCacheAtOnceAndTheSameAnswerCallsNoOne)
{
    TemporaryFolder temp;
    {
        Opening first (makeConfig (temp.folder));
        first.manager->handleAnswer (true, threeAnswer);
        ASSERT_TRUE (runUntil ([&] { return first.listener.last().size() == 3; }));
    }

    Opening second (makeConfig (temp.folder));
    ASSERT_EQ (second.listener.calls.size(), 1);
    EXPECT_EQ (second.listener.last(), juce::StringArray ({ "a", "b", "c" }));

    second.manager->handleAnswer (true, threeAnswer);
    runFor (300);
    EXPECT_EQ (second.listener.calls.size(), 1);
}

TEST (NotificationManager, AnEditorShowsTheAnswerAnotherEditorCachedFirst)
{
    // Both open on the same empty cache; the first then caches the very list the second receives.
    TemporaryFolder temp;
    // Two managers on one folder, each with its own worker; the first writes the cache the second
    // has not yet shown.
    Opening first (makeConfig (temp.folder)), second (makeConfig (temp.folder));

    first.manager->handleAnswer (true, threeAnswer);
    ASSERT_TRUE (runUntil ([&] { return first.listener.last().size() == 3; }));

    second.manager->handleAnswer (true, threeAnswer);
    ASSERT_TRUE (runUntil ([&] { return second.listener.last().size() == 3; }));
    EXPECT_EQ (second.listener.last(), juce::StringArray ({ "a", "b", "c" }));

    // Once shown, the same answer costs neither of them a pass.
    const auto firstCalls = first.listener.calls.size(), secondCalls = second.listener.calls.size();
    first.manager->handleAnswer (true, threeAnswer);
    second.manager->handleAnswer (true, threeAnswer);
    runFor (300);
    EXPECT_EQ (first.listener.calls.size(), firstCalls);
    EXPECT_EQ (second.listener.calls.size(), secondCalls);
}

TEST (NotificationManager, AnAnswerThatCannotBeCachedIsShownAllTheSame)
{
    // What stands at the path afterwards: nothing of it may be replaced or created through.
    auto describe = [] (const juce::File& f)
    {
        // lstat classifies the path itself; the FIFO check must come before the read at the end,
        // since opening a FIFO with no writer would block the test.
        struct stat info {};
        if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return juce::String ("missing");
        if (S_ISFIFO (info.st_mode))
            return juce::String ("fifo");
        if (S_ISDIR (info.st_mode))
            return "folder of " + juce::String (f.getNumberOfChildFiles (juce::File::findFilesAndDirectories));
        return "file: " + f.loadFileAsString();
    };

    struct Case
    {
        const char* name;
        // Builds an unusable data folder inside the fresh folder and returns the path the manager
        // is given.
        std::function<juce::File (const juce::File&)> makeDataFolder;   // in a fresh folder
        // Path, relative to the fresh folder, whose state is compared before and after.
        juce::String watchedName;                                        // child of the fresh folder to compare
    };

    // Four ways the cache cannot be written: a folder in the sync file's place, a regular file or
    // FIFO in the data folder's place, and a data folder below a regular file.
    const Case cases[] = {
        { "a folder named sync", [] (const juce::File& root)
          {
              root.getChildFile ("data/sync").createDirectory();
              return root.getChildFile ("data");
          }, "data/sync" },
        { "a data folder that is a file", [] (const juce::File& root)
          {
              root.getChildFile ("data").replaceWithText ("mine");
              return root.getChildFile ("data");
          }, "data" },
        { "a data folder that is a FIFO", [] (const juce::File& root)
          {
              ::mkfifo (root.getChildFile ("data").getFullPathName().toRawUTF8(), 0600);
              return root.getChildFile ("data");
          }, "data" },
        { "a data folder inside a file", [] (const juce::File& root)
          {
              root.getChildFile ("file").replaceWithText ("mine");
              return root.getChildFile ("file/data");
          }, "file" },
    };

    // A fresh TemporaryFolder per case, so no case sees what another left.
    for (auto& c : cases)
    {
        TemporaryFolder temp;
        const auto dataFolder = c.makeDataFolder (temp.folder);
        const auto watched = temp.folder.getChildFile (c.watchedName);
        // The snapshot is compared only after the Opening is destroyed, so anything written during
        // teardown also shows as a difference.
        const auto before = describe (watched);

        {
            Opening opening (makeConfig (dataFolder));
            opening.manager->handleAnswer (true, threeAnswer);
            // Though nothing can be cached, the answer is still shown, and repeating it makes no
            // further call.
            EXPECT_TRUE (runUntil ([&] { return opening.listener.last().size() == 3; })) << c.name;
            EXPECT_EQ (opening.listener.last(), juce::StringArray ({ "a", "b", "c" })) << c.name;

            const auto calls = opening.listener.calls.size();
            opening.manager->handleAnswer (true, threeAnswer);
            runFor (200);
            EXPECT_EQ (opening.listener.calls.size(), calls) << c.name;
        }

        EXPECT_EQ (describe (watched), before) << c.name;
    }
}

TEST (NotificationManager, DismissedEntriesAreHiddenAndUnlistedIdsKeepTheirFlags)
{
    TemporaryFolder temp;
    {
        LocalFilter filter (makeConfig (temp.folder));
        juce::Array<LocalFilter::Entry> entries;
        // The entry for b carries flags that hide it from the visible list; "gone" is not in the
        // answer at all.
        entries.add ({ "b", true, true, true });
        entries.add ({ "gone", false, true, false });
        filter.writeEntries (entries);
    }

    Opening opening (makeConfig (temp.folder));
    opening.manager->handleAnswer (true, threeAnswer);
    // Waits for two ids, because b is hidden.
    ASSERT_TRUE (runUntil ([&] { return opening.listener.last().size() == 2; }));
    EXPECT_EQ (opening.listener.last(), juce::StringArray ({ "a", "c" }));
    // Another instance may still list "gone": its flags stay (they go only when the file is full).
    EXPECT_EQ (entryIds (entriesIn (temp.folder)), juce::StringArray ({ "b", "gone", "a", "c" }));

    // Dismissing through the flag store hides it from every listener at once.
    auto entry = opening.manager->filter.findEntry (opening.manager->visible[0]);
    // Dismissing the first visible entry, "a", leaves only "c" in view.
    entry.dismissed = true;
    opening.manager->filter.updateEntry (entry, true);
    // Checked at once, without running the loop: the update reaches the listener synchronously.
    EXPECT_EQ (opening.listener.last(), juce::StringArray ({ "c" }));
}

TEST (NotificationManager, AnswersThatAreNoListChangeNothing)
{
    TemporaryFolder temp;
    {
        Opening first (makeConfig (temp.folder));
        first.manager->handleAnswer (true, threeAnswer);
        ASSERT_TRUE (runUntil ([&] { return first.listener.last().size() == 3; }));
    }

    const auto syncFile = temp.folder.getChildFile ("sync");
    juce::MemoryBlock before;
    syncFile.loadFileAsData (before);

    // ok is handleAnswer's first argument; with it false, even a valid "[]" must not empty the
    // list, as it does in the next test.
    struct Case { const char* name; bool ok; juce::String text; };
    const Case cases[] = {
        { "an object", true, "{\"id\":\"x\"}" },
        { "not JSON", true, "<html>maintenance</html>" },
        { "an error status", false, "[]" },
        { "deep nesting", true, juce::String::repeatedString ("[", 100000) },
        { "elements without usable ids", true, "[{\"id\":{}},{\"title\":\"x\"},null,3]" },
    };

    for (auto& c : cases)
    {
        // Each case opens afresh on the cached folder, so it starts with a, b, c shown from the
        // cache.
        Opening opening (makeConfig (temp.folder));
        const auto callsBefore = opening.listener.calls.size();
        opening.manager->handleAnswer (c.ok, c.text);
        runFor (200);

        if (juce::String (c.name) == "elements without usable ids")
        {
            // A list after all, of nothing usable: it empties the list like [] does.
            EXPECT_TRUE (opening.listener.last().isEmpty()) << c.name;
            // Restores the cached bytes that this case emptied, so that the cache is left as the
            // other cases found it.
            syncFile.replaceWithData (before.getData(), before.getSize());
            continue;
        }

        // For every other case: no call, the cached list still shown, and the sync file unchanged
        // byte for byte.
        EXPECT_EQ (opening.listener.calls.size(), callsBefore) << c.name;
        EXPECT_EQ (opening.listener.last(), juce::StringArray ({ "a", "b", "c" })) << c.name;

        juce::MemoryBlock after;
        syncFile.loadFileAsData (after);
        EXPECT_EQ (after, before) << c.name;
    }
}

TEST (NotificationManager, AnEmptyArrayEmptiesTheListButKeepsTheFlags)
{
    TemporaryFolder temp;
    Opening opening (makeConfig (temp.folder));
    opening.manager->handleAnswer (true, threeAnswer);
    ASSERT_TRUE (runUntil ([&] { return opening.listener.last().size() == 3; }));

    opening.manager->handleAnswer (true, "[]");
    ASSERT_TRUE (runUntil ([&] { return opening.listener.last().isEmpty(); }));
    // The sync file is emptied, but the three flag entries stay.
    EXPECT_EQ (temp.folder.getChildFile ("sync").getSize(), 0);
    EXPECT_EQ (entriesIn (temp.folder).size(), 3);
}

TEST (NotificationManager, TheOneRequestAsksForSixtyDaysOfThisProduct)
{
    TemporaryFolder temp;
    StandInService service ({ "--answer", writeAnswerFile (temp, threeAnswer).getFullPathName() });
    ASSERT_TRUE (service.isRunning());

    // No explicit fetch: the request here comes from the manager's timer, hence the 10 s wait.
    Opening opening (makeConfig (temp.folder, service.baseUrl()));
    const auto before = juce::Time::currentTimeMillis();
    ASSERT_TRUE (runUntil ([&] { return opening.listener.last().size() == 3; }, 10000));
    const auto after = juce::Time::currentTimeMillis();

    // Neither this call nor the timer in the next 1.2 s may add a request; exactly one is expected
    // below.
    opening.manager->fetchNotifications();   // a second call asks nothing
    runFor (1200);                           // and neither does the timer afterwards

    const auto requests = service.requests();
    ASSERT_EQ (requests.size(), 1);
    EXPECT_EQ (requests[0]["method"].toString(), "GET");
    EXPECT_EQ (requests[0]["path"].toString(), "/listNotifications");
    EXPECT_EQ ((int) requests[0]["bodyLength"], 0);

    const auto query = requests[0]["query"].toString();
    EXPECT_TRUE (query.startsWith ("startTime=")) << query;
    EXPECT_LT (query.indexOf ("startTime="), query.indexOf ("endTime="));
    // The parameters must appear in the order startTime, endTime, productId.
    EXPECT_LT (query.indexOf ("endTime="), query.indexOf ("productId="));

    const auto parameters = requests[0]["params"];
    const auto startTime = parameters["startTime"][0].toString().getLargeIntValue();
    const auto endTime = parameters["endTime"][0].toString().getLargeIntValue();
    EXPECT_EQ (parameters["productId"][0].toString(), "hush-swaymachine");
    // Sixty days in milliseconds: 60 × 86 400 000 = 5 184 000 000.
    EXPECT_EQ (endTime - startTime, 5184000000LL);
    // The request was made after the opening, so endTime may lie before `before` only by a small
    // margin for clock and timer; it can never be after `after`.
    EXPECT_GE (endTime, before - 2000);   // the timer fired about a second after the opening
    EXPECT_LE (endTime, after);
}

TEST (NotificationManager, NoRequestToAnAddressThatIsNotAcceptable)
{
    TemporaryFolder temp;
    auto config = makeConfig (temp.folder, "http://service.example/api");
    NotificationManager manager (config);
    manager.fetchNotifications();
    // A refused address leaves not even an entry in requests.
    EXPECT_EQ (manager.requests.size(), 0);
}

TEST (NotificationManager, ClosingWhileTheRequestTricklesReturnsPromptly)
{
    TemporaryFolder temp;
    // The service keeps sending slowly, so a request is still in progress when the Opening is
    // destroyed.
    StandInService service ({ "--trickle", "0.05", "--huge", "100000" });
    ASSERT_TRUE (service.isRunning());

    auto opening = std::make_unique<Opening> (makeConfig (temp.folder, service.baseUrl()));
    opening->manager->fetchNotifications();
    // Waits until the service has seen the request; the 200 ms sleep then lets the answer start
    // coming in.
    runUntil ([&] { return service.requests().size() > 0; });
    juce::Thread::sleep (200);

    const auto start = juce::Time::getMillisecondCounter();
    opening.reset();
    // Destroying the manager mid-request must return within 3.5 s instead of waiting for the whole
    // answer.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3500u);
}
