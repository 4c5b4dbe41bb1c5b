/*
 * Reads and writes small whole cache files, serialising callers on the same path through one lock
 * per full path name. A write builds a temporary file beside the target and swaps it in, so a
 * reader under the lock sees either the old bytes or the new ones. Any failure on read gives an
 * empty block, which looks the same as an empty file.
 */
#include "notifications/CacheFile.h"

#include <map>
#include <memory>
#include <mutex>

namespace ZelkAudio::PluginNotifications
{
    juce::CriticalSection& CacheFile::lockFor (const juce::File& file)
    {
        // Never freed: workers of any editor may still hold one while the process winds down.
        static auto* locks = new std::map<juce::String, std::unique_ptr<juce::CriticalSection>>();
        // Guards only the map; the per-file lock is taken by the caller after this returns.
        static std::mutex mapMutex;

        const std::lock_guard<std::mutex> guard (mapMutex);
        // The first use of a path inserts a null pointer, which is filled below. Entries are never
        // erased, and each lock lives on the heap, so a returned reference stays valid.
        auto& lock = (*locks)[file.getFullPathName()];

        if (lock == nullptr)
            lock = std::make_unique<juce::CriticalSection>();

        return *lock;
    }

    juce::MemoryBlock CacheFile::read (const juce::File& file)
    {
        if (file.getFullPathName().isEmpty())
            return {};

        const juce::ScopedLock lock (lockFor (file));

        if (! file.existsAsFile())
            return {};

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return {};

        const auto size = in.getTotalLength();

        // An empty file and one over maxFileBytes both read as nothing.
        if (size <= 0 || size > maxFileBytes)
            return {};

        juce::MemoryBlock bytes ((size_t) size);

        // A short read means the file shrank or failed; nothing partial is returned.
        if (in.read (bytes.getData(), (int) size) != (int) size)
            return {};

        // A file that grew while it was read is not the file whose size was taken.
        char extra;
        if (in.read (&extra, 1) != 0)
            return {};

        return bytes;
    }

    bool CacheFile::write (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        if (file.getFullPathName().isEmpty())
            return false;

        const juce::ScopedLock lock (lockFor (file));

        // A folder at the path is never replaced.
        if (file.isDirectory())
            return false;

        // A failure here is not checked; it shows up when the temporary file fails to open.
        file.getParentDirectory().createDirectory();
        juce::TemporaryFile temporary (file);

        {
            juce::FileOutputStream out (temporary.getFile(), 16384);

            if (out.failedToOpen())
                return false;

            // With no bytes to write, the target becomes an empty file.
            if (bytes.getSize() > 0 && ! out.write (bytes.getData(), bytes.getSize()))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        // On an early return, the temporary file is discarded and the target is left as it was.
        return temporary.overwriteTargetFileWithTemporary();
    }
}
