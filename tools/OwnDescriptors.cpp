#include "OwnDescriptors.h"

#include "platform/ScopedDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace hush::render::OwnDescriptors
{
    namespace
    {
        std::vector<int> inherited, standIns;

        bool isDigits (const std::string& name)
        {
            return ! name.empty() && std::all_of (name.begin(), name.end(), [] (char c) { return c >= '0' && c <= '9'; });
        }

        std::optional<int> descriptorNumber (const std::string& name)
        {
            // The descriptor folder lists numbers without leading zeros; nothing else names an entry there.
            if (! isDigits (name) || name.size() > 10 || (name.size() > 1 && name.front() == '0'))
                return std::nullopt;

            const auto value = std::strtoll (name.c_str(), nullptr, 10);
            return value <= INT_MAX ? std::make_optional ((int) value) : std::nullopt;
        }

        bool sameNode (const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

        // Only descriptor folders hold links named by numbers in the process file system.
        bool isDescriptorEntry (int folder, const std::string& name)
        {
            struct statfs system {};
            return isDigits (name) && ::fstatfs (folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
        }

        // The process a descriptor folder belongs to, as the status beside it tells (a thread's folder names the
        // process the thread is part of).
        std::optional<pid_t> processOf (int folder)
        {
            const ZelkAudio::ScopedDescriptor status (::openat (folder, "../status", O_RDONLY | O_CLOEXEC));
            char text[4096];
            const auto length = status.fd >= 0 ? ::read (status.fd, text, sizeof (text) - 1) : -1;

            if (length <= 0)
                return std::nullopt;

            text[length] = '\0';
            const char* line = std::strstr (text, "\nTgid:");
            return line != nullptr ? std::make_optional ((pid_t) std::strtol (line + 6, nullptr, 10)) : std::nullopt;
        }

        // Whether the folder is this process's own descriptor folder, however it was reached (/proc/self/fd,
        // /proc/PID/fd, or a thread's view of the same table).
        bool isOwnDescriptorFolder (int folder)
        {
            struct stat info {}, own {};

            if (::fstat (folder, &info) != 0)
                return false;

            for (const char* path : { "/proc/self/fd", "/proc/thread-self/fd" })
                if (::stat (path, &own) == 0 && sameNode (info, own))
                    return true;

            return processOf (folder) == ::getpid();
        }

        std::deque<std::string> partsOf (const std::string& path)
        {
            std::deque<std::string> parts;

            for (size_t start = 0; start <= path.size();)
            {
                const auto end = std::min (path.find ('/', start), path.size());

                if (end > start)
                    parts.emplace_back (path, start, end - start);

                start = end + 1;
            }

            return parts;
        }
    }

    bool standInForClosedStandardDescriptors()
    {
        standIns.clear();

        // The lowest free number is the one an open takes, so each closed one is filled in turn.
        for (int descriptor = 0; descriptor <= 2; ++descriptor)
        {
            if (::fcntl (descriptor, F_GETFD) >= 0 || errno != EBADF)
                continue;

            const int opened = ::open ("/dev/null", O_RDWR);

            if (opened < 0)
                return false;

            if (opened != descriptor)
            {
                ::dup2 (opened, descriptor);
                ::close (opened);
            }

            standIns.push_back (descriptor);
        }

        return true;
    }

    void rememberInherited()
    {
        inherited.clear();
        DIR* listing = ::opendir ("/proc/self/fd");

        if (listing == nullptr)
            return;

        while (const auto* entry = ::readdir (listing))
            if (const auto number = descriptorNumber (entry->d_name);
                number && *number != ::dirfd (listing) && std::find (standIns.begin(), standIns.end(), *number) == standIns.end())
                inherited.push_back (*number);

        ::closedir (listing);
        std::sort (inherited.begin(), inherited.end());
    }

    bool wasInherited (int descriptor)
    {
        return std::binary_search (inherited.begin(), inherited.end(), descriptor);
    }

    std::optional<Entry> namedBy (const std::string& path)
    {
        // A trailing slash asks for a folder, which no descriptor entry is; the system says so when it opens it.
        if (path.empty() || path.back() == '/')
            return std::nullopt;

        // Walked part by part from folder descriptors, as the kernel walks it: ".." goes to the real parent of
        // where a link led, not to the text before it.
        std::optional<ZelkAudio::ScopedDescriptor> folder;
        folder.emplace (::open (path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        auto parts = partsOf (path);

        for (int links = 0; folder->fd >= 0 && ! parts.empty();)
        {
            const auto name = std::move (parts.front());
            parts.pop_front();

            if (name == ".")
                continue;

            struct stat info {};

            if (::fstatat (folder->fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                return std::nullopt;

            if (S_ISLNK (info.st_mode))
            {
                // Entries of a descriptor folder are no ordinary links: the system goes to the open file itself,
                // whatever text the link shows.
                if (isDescriptorEntry (folder->fd, name))
                {
                    const auto number = descriptorNumber (name);

                    if (! (number && isOwnDescriptorFolder (folder->fd)))
                        return Entry { false, -1 };

                    if (parts.empty())
                        return Entry { true, *number };

                    // One of this process's folders, given as a descriptor: the system walks on from it.
                    folder.emplace (::openat (folder->fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                    continue;
                }

                if (++links > 40)
                    return std::nullopt;

                std::string target (PATH_MAX, '\0');
                const auto length = ::readlinkat (folder->fd, name.c_str(), target.data(), target.size());

                if (length <= 0 || (size_t) length >= target.size())
                    return std::nullopt;

                target.resize ((size_t) length);
                auto linked = partsOf (target);
                parts.insert (parts.begin(), linked.begin(), linked.end());

                if (target.front() == '/')
                    folder.emplace (::open ("/", O_PATH | O_DIRECTORY | O_CLOEXEC));

                continue;
            }

            if (parts.empty() || ! S_ISDIR (info.st_mode))
                return std::nullopt;

            // The next folder is opened from this one before this one is closed.
            folder.emplace (::openat (folder->fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }

        return std::nullopt;
    }
}
