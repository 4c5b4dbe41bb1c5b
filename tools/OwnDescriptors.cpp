#include "OwnDescriptors.h"

#include "platform/ScopedDescriptor.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hush::render::OwnDescriptors
{
    namespace
    {
        std::vector<int> inherited;

        std::optional<int> descriptorNumber (const std::string& name)
        {
            // The descriptor folder lists numbers without leading zeros; nothing else names an entry there.
            if (name.empty() || name.size() > 9 || (name.size() > 1 && name.front() == '0')
                || ! std::all_of (name.begin(), name.end(), [] (char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;

            return std::stoi (name);
        }

        bool sameNode (const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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

            return false;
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

    void rememberInherited()
    {
        inherited.clear();
        DIR* listing = ::opendir ("/proc/self/fd");

        if (listing == nullptr)
            return;

        while (const auto* entry = ::readdir (listing))
            if (const auto number = descriptorNumber (entry->d_name); number && *number != ::dirfd (listing))
                inherited.push_back (*number);

        ::closedir (listing);
        std::sort (inherited.begin(), inherited.end());
    }

    bool wasInherited (int descriptor)
    {
        return std::binary_search (inherited.begin(), inherited.end(), descriptor);
    }

    std::optional<int> namedBy (const std::string& path)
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
                // Entries of the descriptor folder are no ordinary links: the system goes to the open file itself,
                // whatever text the link shows.
                if (const auto number = descriptorNumber (name); number && isOwnDescriptorFolder (folder->fd))
                    return parts.empty() ? number : std::nullopt;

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
