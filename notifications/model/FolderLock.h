#pragma once

#include <juce_core/juce_core.h>

namespace ZelkAudio::PluginNotifications
{
    /** An exclusive lock on a folder that other processes honour too: an advisory lock on the file "lock" in it,
        which is created when missing and opened for writing, since network file systems (NFS, SMB) emulate such
        locks with byte-range locks that need a descriptor open for writing. Released when the object goes or the
        process ends, whichever comes first. The cache files are shared by every plug-in instance of the product,
        in any number of hosts: a change of the flags re-reads "filter" under this lock and applies itself to what
        the file then holds. Taking the lock waits at most waitMs; holders keep it only for one read and one write.
        Callers in one process serialise among themselves first (CacheFile::lockFor), since two holders in one
        process exclude each other too. */
    class FolderLock
    {
    public:
        static constexpr int waitMs = 2000;

        /** The name of the lock file in the folder. */
        static const char* const lockFileName;

        enum class State
        {
            held,
            /** The folder's file system has no such locks, or the lock file cannot be had (a link or something
                other than a file in its place, a folder that cannot be written): nobody can lock it. */
            unsupported,
            /** Another holder kept it for the whole wait. */
            busy
        };

        explicit FolderLock (const juce::File& folder);
        ~FolderLock();

        State getState() const noexcept { return state; }
        bool isLocked() const noexcept { return state == State::held; }

        /** The call that takes the lock, flock's signature: tests put in one that fails as a network file system's
            does. Null puts flock back. */
        using LockCall = int (*) (int descriptor, int operation);
        static void setLockCallForTesting (LockCall call) noexcept;

    private:
        int descriptor = -1;
        State state = State::unsupported;

        JUCE_DECLARE_NON_COPYABLE (FolderLock)
    };
}
