#pragma once

#include <juce_core/juce_core.h>

namespace ZelkAudio::PluginNotifications
{
    /** An exclusive lock on a folder that other processes honour too (an advisory lock on the folder itself, so no
        lock file is left behind); released when the object goes or the process ends, whichever comes first. The
        cache files are shared by every plug-in instance of the product, in any number of hosts: a change of the
        flags re-reads "filter" under this lock and applies itself to what the file then holds. Taking the lock
        waits at most waitMs; holders keep it only for one read and one write. Callers in one process serialise
        among themselves first (CacheFile::lockFor), since two holders in one process exclude each other too. */
    class FolderLock
    {
    public:
        static constexpr int waitMs = 2000;

        explicit FolderLock (const juce::File& folder);
        ~FolderLock();

        bool isLocked() const noexcept { return locked; }

    private:
        int descriptor = -1;
        bool locked = false;

        JUCE_DECLARE_NON_COPYABLE (FolderLock)
    };
}
