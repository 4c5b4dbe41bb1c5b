#include "RenderTemporaries.h"

#include "platform/ScopedDescriptor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hush::render::RenderTemporaries
{
    namespace
    {
        constexpr std::string_view temporaryMark = ".hush-render-", temporaryEnd = ".part";
        constexpr size_t temporaryDigits = 8;

        // Taken only when no live render holds the file; the lock then goes with the descriptor, after the unlink.
        // A descriptor open for writing: where flock is emulated with byte-range locks (NFS, SMB), an exclusive
        // lock needs one.
        void removeUnlessHeld (int folderFd, const char* name, const struct stat& seen)
        {
            const ZelkAudio::ScopedDescriptor file (::openat (folderFd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat info {};

            if (file.fd >= 0 && ::flock (file.fd, LOCK_EX | LOCK_NB) == 0 && ::fstat (file.fd, &info) == 0
                && info.st_dev == seen.st_dev && info.st_ino == seen.st_ino)
                ::unlinkat (folderFd, name, 0);
        }
    }

    std::string nameFor (const std::string& name, size_t longest)
    {
        char digits[temporaryDigits + 1];
        std::snprintf (digits, sizeof (digits), "%08x", (unsigned int) juce::Random::getSystemRandom().nextInt());

        // What is taken of the name ends before a UTF-8 continuation byte, so that a text name stays text.
        const auto room = longest - std::min (longest, 1 + temporaryMark.size() + temporaryDigits + temporaryEnd.size());
        auto taken = std::min (name.size(), room);

        while (taken > 0 && taken < name.size() && ((unsigned char) name[taken] & 0xc0) == 0x80)
            --taken;

        return "." + name.substr (0, taken) + std::string (temporaryMark) + digits + std::string (temporaryEnd);
    }

    bool isTemporaryName (std::string_view name)
    {
        const auto suffix = temporaryMark.size() + temporaryDigits + temporaryEnd.size();

        if (name.size() < 2 + suffix || name.front() != '.' || name.substr (name.size() - temporaryEnd.size()) != temporaryEnd)
            return false;

        const auto digits = name.substr (name.size() - temporaryEnd.size() - temporaryDigits, temporaryDigits);

        return std::all_of (digits.begin(), digits.end(), [] (char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })
               && name.substr (name.size() - suffix, temporaryMark.size()) == temporaryMark;
    }

    void holdAsLive (int descriptor)
    {
        // Where the file system has no locks, the age alone protects a render, as it always did.
        ::flock (descriptor, LOCK_EX | LOCK_NB);
    }

    void removeStale (const std::string& folder)
    {
        const int folderFd = ::open (folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (folderFd < 0)
            return;

        DIR* listing = ::fdopendir (folderFd);

        if (listing == nullptr)
        {
            ::close (folderFd);
            return;
        }

        const auto dayAgo = std::time (nullptr) - 24 * 60 * 60;

        while (const auto* entry = ::readdir (listing))
        {
            struct stat info {};

            if (isTemporaryName (entry->d_name) && ::fstatat (folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG (info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid() && info.st_mtime < dayAgo)
                removeUnlessHeld (folderFd, entry->d_name, info);
        }

        ::closedir (listing);
    }
}
