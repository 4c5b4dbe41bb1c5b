// The cache files as another process, a crash or a hostile folder leaves them: a FIFO or a dangling link in a
// file's place, and temporary files of writers that never finished.

#include "NotificationTestSupport.h"

#include "notifications/model/CacheFile.h"
#include "notifications/model/LocalFilter.h"
#include "notifications/model/LocalSync.h"

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace NotificationTestSupport;

namespace
{
    const char* path (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }

    // Opening a FIFO for writing without blocking succeeds once a reader waits on it, which lets that reader go.
    void releaseReaders (const juce::File& fifo)
    {
        const auto fd = ::open (path (fifo), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
    }
}

TEST (CacheFile, AFifoInPlaceOfEitherFileReadsAsNothingWithoutWaiting)
{
    TemporaryFolder temp;
    const auto sync = temp.folder.getChildFile ("sync");
    const auto filter = temp.folder.getChildFile ("filter");
    ASSERT_EQ (::mkfifo (path (sync), 0600), 0);
    ASSERT_EQ (::mkfifo (path (filter), 0600), 0);

    // What the editor's constructor does with the two files, on a thread of its own so that a reader stuck in
    // open fails the test instead of hanging it.
    auto opening = std::async (std::launch::async, [&]
    {
        LocalFilter localFilter (makeConfig (temp.folder));
        return localFilter.readEntries().size() + CacheFile::read (sync).getSize() + CacheFile::read (filter).getSize();
    });

    const auto finished = opening.wait_for (std::chrono::seconds (20)) == std::future_status::ready;

    while (opening.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
    {
        releaseReaders (sync);
        releaseReaders (filter);
    }

    ASSERT_TRUE (finished);
    EXPECT_EQ (opening.get(), 0u);

    // The cache worker reads "sync" as empty and replaces the FIFO with a regular file holding the list.
    {
        LocalSync worker (makeConfig (temp.folder));
        EXPECT_TRUE (worker.readSyncFile().isEmpty());
        worker.syncNotifications ({ makeNotification ("a", "A") });
        ASSERT_TRUE (runUntil ([&] { return worker.readSyncFile().size() == 1; }));
    }

    struct stat info;
    ASSERT_EQ (::lstat (path (sync), &info), 0);
    EXPECT_TRUE (S_ISREG (info.st_mode));
}

TEST (CacheFile, StaleTemporaryFilesGoAndEverythingElseStays)
{
    TemporaryFolder temp;
    const auto sync = temp.folder.getChildFile ("sync");
    const auto now = juce::Time::getCurrentTime();
    const auto hoursAgo = [&] (double hours) { return now - juce::RelativeTime::hours (hours); };

    struct Case { const char* name; juce::Time changed; bool stays; };
    const Case cases[] = {
        { "sync_temp1a2b3c4d", hoursAgo (2), false },
        { "sync_tempffffffff_2", hoursAgo (2), false },
        { "sync_temp0badf00d", hoursAgo (-48), false },   // in the future: the clock was set back since
        { "sync_temp5e5e5e5e", now, true },                // a writer may be at work right now
        { "sync_temp", hoursAgo (2), true },
        { "sync_template.txt", hoursAgo (2), true },
        { "sync_tempABCD", hoursAgo (2), true },
        { "filter_temp1a2b3c4d", hoursAgo (2), true },     // another file's: its own writes clear it
        { "notes", hoursAgo (2), true },
    };

    for (auto& c : cases)
    {
        const auto file = temp.folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithText ("x")) << c.name;
        ASSERT_TRUE (file.setLastModificationTime (c.changed)) << c.name;
    }

    // A folder and a link of a temporary file's name are no temporary files.
    const auto folder = temp.folder.getChildFile ("sync_temp12345678");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.setLastModificationTime (hoursAgo (2)));
    const auto link = temp.folder.getChildFile ("sync_temp87654321");
    ASSERT_EQ (::symlink (path (temp.folder.getChildFile ("notes")), path (link)), 0);

    CacheFile::removeStaleTemporaries (sync);

    for (auto& c : cases)
        EXPECT_EQ (temp.folder.getChildFile (c.name).existsAsFile(), c.stays) << c.name;

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (link.existsAsFile());
}

TEST (CacheFile, TheWorkerAndEveryWriteClearStaleTemporaries)
{
    TemporaryFolder temp;
    const auto stale = [&] (const char* name)
    {
        const auto file = temp.folder.getChildFile (name);
        file.replaceWithText ("x");
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2));
        return file;
    };

    // A worker clears those of both files as it starts, before any list arrives.
    const auto syncTemporary = stale ("sync_temp1a2b3c4d");
    const auto filterTemporary = stale ("filter_temp1a2b3c4d");
    {
        LocalSync worker (makeConfig (temp.folder));
        EXPECT_TRUE (runUntil ([&] { return ! syncTemporary.exists() && ! filterTemporary.exists(); }));
    }

    // And a write clears those of the file written.
    const auto laterTemporary = stale ("filter_tempdeadbeef");
    LocalFilter filter (makeConfig (temp.folder));
    filter.writeEntries ({ LocalFilter::Entry { "a", false, false, false } });
    EXPECT_FALSE (laterTemporary.exists());
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false).size(), 3);   // sync, filter, lock
}

TEST (CacheFile, NothingIsCreatedThroughADanglingLinkInEitherFilesPlace)
{
    struct Case
    {
        const char* name;
        std::function<void (const Config&)> openAndWrite;
    };

    const Case cases[] = {
        { "filter", [] (const Config& config)
          {
              LocalFilter filter (config);
              filter.updateEntry ({ "a", false, false, true }, true);
              EXPECT_TRUE (filter.findEntry (makeNotification ("a", "A")).dismissed);
          } },
        { "sync", [] (const Config& config)
          {
              LocalSync worker (config);
              worker.syncNotifications ({ makeNotification ("a", "A") });
              EXPECT_TRUE (runUntil ([&] { return worker.readSyncFile().size() == 1; }));
          } },
    };

    for (auto& c : cases)
    {
        TemporaryFolder temp;
        const auto elsewhere = temp.folder.getChildFile ("elsewhere");
        ASSERT_TRUE (elsewhere.createDirectory());
        const auto target = elsewhere.getChildFile (c.name);
        const auto link = temp.folder.getChildFile ("data").getChildFile (c.name);
        ASSERT_TRUE (link.getParentDirectory().createDirectory());
        ASSERT_EQ (::symlink (path (target), path (link)), 0);

        // Opening makes the missing file; the change that follows replaces the link with a file of its own.
        c.openAndWrite (makeConfig (link.getParentDirectory()));
        EXPECT_FALSE (target.exists()) << c.name;

        struct stat info;
        ASSERT_EQ (::lstat (path (link), &info), 0);
        EXPECT_TRUE (S_ISREG (info.st_mode)) << c.name;
    }
}
