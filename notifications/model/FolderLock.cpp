#include "notifications/model/FolderLock.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

namespace ZelkAudio::PluginNotifications
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    FolderLock::FolderLock (const juce::File& folder)
    {
        if (folder.getFullPathName().isEmpty())
            return;

        descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (descriptor < 0)
            return;

        // Without blocking, retried: a holder that hangs must not hang the editor with it.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

        for (;;)
        {
            if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            {
                locked = true;
                return;
            }

            if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() >= end)
                return;

            juce::Thread::sleep (2);
        }
    }

    FolderLock::~FolderLock()
    {
        if (descriptor >= 0)
            ::close (descriptor);   // also releases the lock
    }
#else
    // No advisory locks here: instances in this process are still serialised by the callers' own lock.
    FolderLock::FolderLock (const juce::File& folder) : locked (folder.isDirectory()) {}
    FolderLock::~FolderLock() = default;
#endif
}
