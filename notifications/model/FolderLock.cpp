/*
 * Takes an advisory flock on a "lock" file inside a folder, polling without blocking until waitMs
 * runs out. The lock call is normally ::flock, but tests may swap it through an atomic pointer.
 * The state stays unsupported unless the lock is taken (held) or the wait runs out (busy).
 */
#include "notifications/model/FolderLock.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        std::atomic<FolderLock::LockCall> lockCall { nullptr };
    }

    const char* const FolderLock::lockFileName = "lock";

    void FolderLock::setLockCallForTesting (LockCall call) noexcept
    {
        lockCall = call;
    }

    FolderLock::FolderLock (const juce::File& folder)
    {
        if (folder.getFullPathName().isEmpty())
            return;

        // Never through a link, and without waiting should a FIFO stand in its place.
        descriptor = ::open (folder.getChildFile (lockFileName).getFullPathName().toRawUTF8(),
                             O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        struct stat info;

        // A failed open or a file that is not regular leaves the state unsupported; any descriptor
        // that was opened is still closed by the destructor.
        if (descriptor < 0 || ::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
            return;

        const auto call = lockCall.load();
        const auto lock = call != nullptr ? call : &::flock;

        // Without blocking, retried: a holder that hangs must not hang the editor with it.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

        for (;;)
        {
            if (lock (descriptor, LOCK_EX | LOCK_NB) == 0)
            {
                state = State::held;
                return;
            }

            // Any other error means the file system offers no such lock, so the state stays
            // unsupported.
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;

            if (juce::Time::getMillisecondCounter() >= end)
            {
                state = State::busy;
                return;
            }

            // Sleeping 2 ms between tries gives at most about a thousand attempts over the 2000 ms
            // wait.
            juce::Thread::sleep (2);
        }
    }

    FolderLock::~FolderLock()
    {
        if (descriptor >= 0)
            ::close (descriptor);   // also releases the lock
    }
}
