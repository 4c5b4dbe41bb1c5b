// The cache worker: what it writes, whom it tells, how it stops, and two of them on one folder.

#include "NotificationTestSupport.h"

#include "notifications/model/CacheFile.h"
#include "notifications/model/LocalSync.h"
#include "notifications/model/ServiceAnswer.h"

#include <atomic>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace NotificationTestSupport;

namespace
{
    struct RecordingListener : LocalSync::Listener
    {
        void notificationsSynced (const juce::Array<Notification>& list) override
        {
            calls.add (idsOf (list));
            titles.add (list.isEmpty() ? juce::String() : list[0].get ("title"));
        }

        juce::Array<juce::StringArray> calls;
        juce::StringArray titles;
    };

    const juce::Array<Notification> abc { makeNotification ("a", "A"), makeNotification ("b", "B"), makeNotification ("c", "C") };

    // The file a descriptor opened, read to its end. JUCE's own whole-file reads take the length from the path,
    // which may name a newer file by then, and would cut a whole old file short.
    juce::MemoryBlock readToTheEnd (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return bytes;

        char buffer[16384];

        for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
            bytes.append (buffer, (size_t) got);

        ::close (fd);
        return bytes;
    }

    // Waits until the worker has looked at what it was handed: the file's time stamp or the listener moves, or
    // nothing happens within the time given.
    void settle() { runFor (300); }
}

TEST (LocalSync, AListInAnotherOrderWritesNothingAndTellsNobody)
{
    TemporaryFolder temp;
    LocalSync sync (makeConfig (temp.folder));
    RecordingListener listener;
    sync.addListener (&listener);
    ASSERT_EQ (listener.calls.size(), 1);   // the first read, at once

    sync.syncNotifications (abc);
    ASSERT_TRUE (runUntil ([&] { return listener.calls.size() == 2; }));
    EXPECT_EQ (listener.calls[1], juce::StringArray ({ "a", "b", "c" }));

    const auto file = temp.folder.getChildFile ("sync");
    juce::MemoryBlock before;
    file.loadFileAsData (before);
    file.setLastModificationTime (juce::Time (2000, 0, 1, 0, 0));

    sync.syncNotifications ({ abc[2], abc[0], abc[1] });
    settle();

    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (file.getLastModificationTime().getYear(), 2000);
    sync.removeListener (&listener);
    EXPECT_EQ (listener.calls.size(), 2);
}

TEST (LocalSync, AChangedTitleRewritesTheFileAndTellsOnce)
{
    TemporaryFolder temp;
    LocalSync sync (makeConfig (temp.folder));
    sync.syncNotifications (abc);
    ASSERT_TRUE (runUntil ([&] { return sync.readSyncFile().size() == 3; }));
    runFor (50);

    RecordingListener listener;
    sync.addListener (&listener);

    auto changed = abc;
    changed.set (0, makeNotification ("a", "A, corrected"));
    sync.syncNotifications (changed);

    ASSERT_TRUE (runUntil ([&] { return listener.calls.size() == 2; }));
    settle();
    EXPECT_EQ (listener.calls.size(), 2);
    EXPECT_EQ (listener.titles[1], "A, corrected");
    EXPECT_EQ (sync.readSyncFile()[0].get ("title"), "A, corrected");
    sync.removeListener (&listener);
}

TEST (LocalSync, AnEmptyListEmptiesTheFileOnlyWhenItHeldSomething)
{
    TemporaryFolder temp;
    LocalSync sync (makeConfig (temp.folder));
    RecordingListener listener;
    sync.addListener (&listener);

    sync.syncNotifications ({});
    settle();
    EXPECT_EQ (listener.calls.size(), 1);

    sync.syncNotifications (abc);
    ASSERT_TRUE (runUntil ([&] { return listener.calls.size() == 2; }));
    sync.syncNotifications ({});
    ASSERT_TRUE (runUntil ([&] { return listener.calls.size() == 3; }));
    EXPECT_TRUE (listener.calls[2].isEmpty());
    EXPECT_EQ (temp.folder.getChildFile ("sync").getSize(), 0);
    sync.removeListener (&listener);
}

TEST (LocalSync, AVanishedFileIsWrittenAgainAndTheListToldOnce)
{
    TemporaryFolder temp;
    LocalSync sync (makeConfig (temp.folder));
    RecordingListener listener;
    sync.addListener (&listener);

    const auto file = temp.folder.getChildFile ("sync");
    ASSERT_TRUE (file.deleteFile());

    sync.syncNotifications (abc);
    ASSERT_TRUE (runUntil ([&] { return file.existsAsFile() && file.getSize() > 0; }));
    ASSERT_TRUE (runUntil ([&] { return listener.calls.size() == 2; }));
    EXPECT_EQ (listener.calls[1], juce::StringArray ({ "a", "b", "c" }));
    EXPECT_EQ (idsOf (sync.readSyncFile()), juce::StringArray ({ "a", "b", "c" }));

    // Deleted again, the same list is written again, but the listener already has it.
    ASSERT_TRUE (file.deleteFile());
    sync.syncNotifications (abc);
    ASSERT_TRUE (runUntil ([&] { return file.existsAsFile() && file.getSize() > 0; }));
    settle();
    EXPECT_EQ (listener.calls.size(), 2);
    sync.removeListener (&listener);
}

TEST (LocalSync, AWaitingWorkerStopsAtOnceAndNoCallFollows)
{
    TemporaryFolder temp;

    for (int i = 0; i < 20; ++i)
    {
        RecordingListener listener;
        auto sync = std::make_unique<LocalSync> (makeConfig (temp.folder));
        sync->addListener (&listener);
        sync->syncNotifications (i % 2 == 0 ? abc : juce::Array<Notification>());
        juce::Thread::sleep (i % 3);

        const auto start = juce::Time::getMillisecondCounter();
        sync->removeListener (&listener);
        sync.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 500u) << i;

        runFor (20);
        EXPECT_EQ (listener.calls.size(), 1) << i;
    }
}

TEST (LocalSync, ConcurrentWorkersOnOneFolderLeaveAWholeFile)
{
    TemporaryFolder temp;
    const auto config = makeConfig (temp.folder);
    LocalSync first (config), second (config);
    const auto file = temp.folder.getChildFile ("sync");

    juce::Array<Notification> longList, otherList;
    for (int i = 0; i < 200; ++i)
    {
        longList.add (makeNotification ("n" + juce::String (i), juce::String::repeatedString ("long ", 50)));
        otherList.add (makeNotification ("m" + juce::String (i), "other"));
    }

    // A reader on the side, taking no lock, as another plug-in process would: it sees only whole files.
    std::atomic<bool> stop { false };
    std::atomic<int> tornReads { 0 };
    std::thread reader ([&]
    {
        while (! stop)
        {
            const auto records = splitRecords (readToTheEnd (file));
            const auto count = records.size();
            if (count != 0 && count != 200)
                ++tornReads;
            for (auto& record : records)
                if (! decodeSyncRecord (record).has_value())
                    ++tornReads;
        }
    });

    for (int round = 0; round < 30; ++round)
    {
        first.syncNotifications (round % 2 == 0 ? longList : otherList);
        second.syncNotifications (round % 2 == 0 ? otherList : longList);
        juce::Thread::sleep (5);
    }

    runFor (500);
    stop = true;
    reader.join();

    EXPECT_EQ (tornReads.load(), 0);
    const auto finalList = first.readSyncFile();
    EXPECT_EQ (finalList.size(), 200);
    EXPECT_TRUE (idsOf (finalList) == idsOf (longList) || idsOf (finalList) == idsOf (otherList));
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false).size(), 1);   // no temporary left behind
}

TEST (LocalSync, DamagedOrOversizedFilesReadAsNothing)
{
    TemporaryFolder temp;
    LocalSync sync (makeConfig (temp.folder));
    const auto file = temp.folder.getChildFile ("sync");

    // A length near 2^64 once wrapped the read position back onto itself.
    const auto wrapping = bytesOf ({ 0xf8, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4, 5, 6, 7, 8 });
    file.replaceWithData (wrapping.getData(), wrapping.getSize());
    EXPECT_TRUE (sync.readSyncFile().isEmpty());

    // Larger than any cache: not read at all.
    {
        juce::FileOutputStream out (file);
        out.setPosition (0);
        out.truncate();
        juce::MemoryBlock zeros ((size_t) CacheFile::maxFileBytes + 1, true);
        out.write (zeros.getData(), zeros.getSize());
    }
    EXPECT_TRUE (sync.readSyncFile().isEmpty());
    EXPECT_EQ (CacheFile::read (file).getSize(), 0u);

    // A folder in its place: read as nothing, and a write leaves it alone.
    file.deleteFile();
    file.createDirectory();
    EXPECT_TRUE (sync.readSyncFile().isEmpty());
    EXPECT_FALSE (CacheFile::write (file, joinRecords ({ serialiseNotification (abc[0]) })));
    EXPECT_TRUE (file.isDirectory());
}

TEST (LocalSync, DamagedRecordsAndWhatAnAnswerWouldDropAreNoNotification)
{
    TemporaryFolder temp;
    const auto file = temp.folder.getChildFile ("sync");

    auto record = [] (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); };
    const auto bytes = joinRecords ({ record (R"({"id":"a","title":"A"})"),
                                      record ("not json"),
                                      record (R"({"title":"no id"})"),
                                      record (R"(["an","array"])"),
                                      bytesOf ({ '{', 0xc0, 0x80, '}' }),
                                      record (R"({"id":{"x":1},"title":"object id"})"),
                                      // As an earlier version wrote it: everything the service sent.
                                      record (R"({"id":"b","productId":"p","metaJson":"{\"k\":1}","title":"B"})") });
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    LocalSync sync (makeConfig (temp.folder));
    const auto list = sync.readSyncFile();

    EXPECT_EQ (idsOf (list), juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (list[1].fields.getAllKeys(), juce::StringArray ({ "id", "title" }));
}

TEST (LocalSync, TheLargestAnswerIsWrittenSoThatItReadsBackAndStaysPut)
{
    // Bodies of control characters, six bytes each once written as JSON: the worst an answer of the request's
    // 1 MiB cap can ask of the cache.
    const auto body = juce::String::repeatedString ("\x01", 10000);
    juce::StringArray elements;
    for (size_t bytes = 0; bytes < 1024 * 1024 - 20000;)
    {
        elements.add ("{\"id\":\"n" + juce::String (elements.size()) + "\",\"body\":\"" + body + "\"}");
        bytes += elements.strings.getLast().getNumBytesAsUTF8() + 1;
    }

    const auto answer = ServiceAnswer::parse ("[" + elements.joinIntoString (",") + "]");
    ASSERT_TRUE (answer.has_value());

    TemporaryFolder temp;
    LocalSync sync (makeConfig (temp.folder));
    RecordingListener listener;
    sync.addListener (&listener);

    sync.syncNotifications (*answer);
    ASSERT_TRUE (runUntil ([&] { return listener.calls.size() == 2; }, 20000));
    EXPECT_GT (answer->size(), 0);
    EXPECT_EQ (listener.calls[1], idsOf (*answer));

    // The same answer at the next opening finds the file alike and leaves it as it is.
    const auto file = temp.folder.getChildFile ("sync");
    EXPECT_LE (file.getSize(), CacheFile::maxFileBytes);
    file.setLastModificationTime (juce::Time (2000, 0, 1, 0, 0));
    sync.syncNotifications (*answer);
    settle();
    EXPECT_EQ (file.getLastModificationTime().getYear(), 2000);
    EXPECT_EQ (listener.calls.size(), 2);
    sync.removeListener (&listener);
}

TEST (LocalSync, DestroyedWhileDecodingALargeRecordItStopsThereAndTouchesNothingAfter)
{
    // Records as long as the decoder takes, as many as the reader takes, whose texts the decoder has to rebuild
    // (bell characters and escaped surrogates are repaired): the worker is inside one of them when the destructor
    // comes. Run under the address sanitizer, this catches a worker that goes on after its object is gone.
    TemporaryFolder temp;
    const auto file = temp.folder.getChildFile ("sync");
    const auto unit = juce::String ("x\x07") + "\\ud800";
    const auto text = "{\"id\":\"big\",\"body\":\""
                      + juce::String::repeatedString (unit, (int) (maxSyncRecordBytes - 64) / unit.length()) + "\"}";
    const juce::MemoryBlock record (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto bytes = joinRecords ({ record, record, record });
    ASSERT_LE ((juce::int64) bytes.getSize(), CacheFile::maxFileBytes);
    ASSERT_TRUE (decodeSyncRecord (record).has_value());

    for (const int delayMs : { 0, 1, 3, 10, 30, 100 })
    {
        RecordingListener listener;
        {
            ASSERT_TRUE (file.replaceWithText ({}));
            auto sync = std::make_unique<LocalSync> (makeConfig (temp.folder));
            sync->addListener (&listener);

            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            sync->syncNotifications (abc);
            juce::Thread::sleep (delayMs);
            sync->removeListener (&listener);
        }

        runFor (20);
        EXPECT_EQ (listener.calls.size(), 1) << delayMs;

        // Whatever step the worker was at, the file is whole: the old record or the new list.
        const auto left = LocalSync (makeConfig (temp.folder)).readSyncFile();
        EXPECT_TRUE (idsOf (left) == juce::StringArray ({ "big", "big", "big" }) || idsOf (left) == idsOf (abc)) << delayMs;
    }
}
