// The lock the instances of the client share over the cache folder: two of the client's own exclude each other,
// it is taken through a descriptor open for writing (network file systems need one), and where locking fails as
// such file systems fail a flag change is still stored.

#include "NotificationTestSupport.h"

#include "notifications/model/FolderLock.h"
#include "notifications/model/LocalFilter.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace NotificationTestSupport;

namespace
{
    /** Puts a lock call in for one test and flock back afterwards. */
    struct InjectedLockCall
    {
        explicit InjectedLockCall (FolderLock::LockCall call) { FolderLock::setLockCallForTesting (call); }
        ~InjectedLockCall() { FolderLock::setLockCallForTesting (nullptr); }
    };

    int failingErrno = 0;

    int failingLock (int, int)
    {
        errno = failingErrno;
        return -1;
    }

    // As NFS and SMB do: an exclusive lock through a descriptor that is not open for writing is refused.
    int networkFileSystemLock (int descriptor, int operation)
    {
        const auto flags = ::fcntl (descriptor, F_GETFL);

        if ((operation & LOCK_EX) != 0 && (flags < 0 || (flags & O_ACCMODE) == O_RDONLY))
        {
            errno = EBADF;
            return -1;
        }

        return ::flock (descriptor, operation);
    }

    struct CountingListener : LocalFilter::Listener
    {
        void filterChanged (const juce::Array<LocalFilter::Entry>&) override { ++calls; }
        int calls = 0;
    };

    /** Dismisses "a" through a fresh store on folder; whether the file then holds it and the listener heard. */
    void expectDismissStored (const juce::File& folder, const juce::String& label)
    {
        LocalFilter filter (makeConfig (folder));
        CountingListener listener;
        filter.addListener (&listener);
        listener.calls = 0;

        filter.updateEntry ({ "a", false, false, true }, true);
        EXPECT_TRUE (filter.findEntry (makeNotification ("a", "A")).dismissed) << label;
        EXPECT_EQ (listener.calls, 1) << label;
        filter.removeListener (&listener);
    }
}

TEST (FolderLock, TwoLocksOfTheClientOnOneFolderExcludeEachOther)
{
    TemporaryFolder temp;
    {
        const FolderLock first (temp.folder);
        ASSERT_EQ (first.getState(), FolderLock::State::held);

        // Waits its whole bound for the first, then gives up.
        const FolderLock second (temp.folder);
        EXPECT_EQ (second.getState(), FolderLock::State::busy);
    }

    const FolderLock afterwards (temp.folder);
    EXPECT_EQ (afterwards.getState(), FolderLock::State::held);
}

TEST (FolderLock, IsTakenThroughADescriptorOpenForWriting)
{
    TemporaryFolder temp;
    const InjectedLockCall networkFileSystem (networkFileSystemLock);

    {
        const FolderLock lock (temp.folder);
        EXPECT_EQ (lock.getState(), FolderLock::State::held);
    }

    expectDismissStored (temp.folder, "network file system");
}

TEST (FolderLock, AFlagChangeIsStoredWhereLockingIsUnsupported)
{
    const int unsupported[] = { EBADF, ENOLCK, EOPNOTSUPP, EINVAL };
    const InjectedLockCall failing (failingLock);

    for (auto error : unsupported)
    {
        failingErrno = error;
        TemporaryFolder temp;

        {
            const FolderLock lock (temp.folder);
            EXPECT_EQ (lock.getState(), FolderLock::State::unsupported) << error;
        }

        expectDismissStored (temp.folder, juce::String ("errno ") + juce::String (error));
    }
}

TEST (FolderLock, ALinkInPlaceOfTheLockFileIsNeverFollowed)
{
    TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("elsewhere");
    const auto data = temp.folder.getChildFile ("data");
    ASSERT_TRUE (data.createDirectory());
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(),
                          data.getChildFile (FolderLock::lockFileName).getFullPathName().toRawUTF8()), 0);

    {
        const FolderLock lock (data);
        EXPECT_EQ (lock.getState(), FolderLock::State::unsupported);
    }

    EXPECT_FALSE (target.exists());
    expectDismissStored (data, "link");
    EXPECT_FALSE (target.exists());
}
