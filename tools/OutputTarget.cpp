#include "OutputTarget.h"

#include "OwnDescriptors.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace hush::render
{
    namespace
    {
        // Follows a chain of links in the last part of the path to the file it ends at, which may not exist yet
        // (a link to a file still to be made). Links in the folders above are left to the system.
        bool followLinks (std::string& path, juce::String& error)
        {
            for (int hops = 0; hops < 40; ++hops)
            {
                struct stat info {};

                if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
                    return true;

                std::string next (PATH_MAX, '\0');
                const auto length = ::readlink (path.c_str(), next.data(), next.size());

                if (length < 0 || (size_t) length >= next.size())
                {
                    error = length < 0 ? juce::String (std::strerror (errno)) : juce::String ("the link is too long");
                    return false;
                }

                next.resize ((size_t) length);

                if (next.empty() || next.front() != '/')
                    next = path.substr (0, path.rfind ('/') + 1) + next;

                path = next;
            }

            error = std::strerror (ELOOP);
            return false;
        }

        // Root may write any file, so its mode bits are what says that a file is not to be changed.
        bool isReadOnly (const std::string& path, const struct stat& info)
        {
            return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || (::geteuid() != 0 && ::access (path.c_str(), W_OK) != 0);
        }

        // The folder part of a path (empty for a name in the current folder, else ending in "/") and its last part.
        std::pair<std::string, std::string> folderAndName (const std::string& path)
        {
            const auto slash = path.rfind ('/');
            return slash == std::string::npos ? std::make_pair (std::string(), path)
                                              : std::make_pair (path.substr (0, slash + 1), path.substr (slash + 1));
        }

        using FileIdentity = std::tuple<dev_t, ino_t, std::string>;

        // What a writer for the target would do to a file: replace an existing regular file (known by its device
        // and inode) or make one (known by its folder and name), or write into a given descriptor's regular file.
        struct Effect
        {
            std::optional<FileIdentity> replaced, writtenInto;
        };

        Effect effectOn (const std::string& target)
        {
            struct stat info {};

            if (const auto entry = OwnDescriptors::namedBy (target))
            {
                if (entry->ofThisProcess && ::fstat (entry->number, &info) == 0 && S_ISREG (info.st_mode))
                    return { std::nullopt, FileIdentity (info.st_dev, info.st_ino, {}) };

                return {};
            }

            if (::stat (target.c_str(), &info) == 0)
                return { S_ISREG (info.st_mode) ? std::make_optional (FileIdentity (info.st_dev, info.st_ino, {})) : std::nullopt, {} };

            auto path = target;

            if (juce::String error; ! followLinks (path, error))
                return {};

            const auto [folder, name] = folderAndName (path);

            if (::stat (folder.empty() ? "." : folder.c_str(), &info) != 0)
                return {};

            return { FileIdentity (info.st_dev, info.st_ino, name), {} };
        }

        const char* describeNonFile (mode_t mode)
        {
            if (S_ISDIR (mode))  return "it is a folder";
            if (S_ISSOCK (mode)) return "it is a socket, not a file";
            if (S_ISBLK (mode))  return "it is a block device, not a file";
            return "it is not a regular file";
        }

        // Why a descriptor the tool was given cannot take a file, or empty. Whatever its file's name, or none (an
        // unlinked temporary, a memfd), writing through it goes where its owner meant.
        juce::String refusalOfGiven (int descriptor)
        {
            struct stat info {};
            const int flags = ::fcntl (descriptor, F_GETFL);

            if (flags < 0 || ::fstat (descriptor, &info) != 0)
                return std::strerror (errno);

            if (S_ISDIR (info.st_mode) || S_ISBLK (info.st_mode))
                return describeNonFile (info.st_mode);

            if ((flags & O_ACCMODE) == O_RDONLY)
                return "it is open only for reading";

            return {};
        }
    }

    std::optional<OutputTarget> OutputTarget::find (const std::string& target, juce::String& error)
    {
        if (const auto entry = OwnDescriptors::namedBy (target))
        {
            if (! entry->ofThisProcess)
                error = "it is another process's descriptor; name the file itself, or hand the descriptor to "
                        "hush-render (/dev/fd/N)";
            // One the tool opened itself is no output the user gave it.
            else if (! OwnDescriptors::wasInherited (entry->number))
                error = std::strerror (EBADF);
            else
                error = refusalOfGiven (entry->number);

            if (error.isNotEmpty())
                return std::nullopt;

            return OutputTarget { Kind::givenDescriptor, entry->number, {}, {}, {}, {} };
        }

        auto path = target;
        struct stat info {};

        if (::stat (path.c_str(), &info) == 0)
        {
            if (! (S_ISREG (info.st_mode) || S_ISFIFO (info.st_mode) || S_ISCHR (info.st_mode)))
                error = describeNonFile (info.st_mode);
            else if (isReadOnly (path, info))
                error = "it is read-only";
            else if (! S_ISREG (info.st_mode))
                return OutputTarget { Kind::pipeOrDevice, -1, path, {}, {}, {} };

            if (error.isNotEmpty())
                return std::nullopt;
        }
        else if (errno != ENOENT)
        {
            error = std::strerror (errno);
            return std::nullopt;
        }

        if (! followLinks (path, error))
            return std::nullopt;

        const auto [folder, name] = folderAndName (path);
        OutputTarget file { Kind::file, -1, path, folder, name, ReplacedFile::read (path) };

        // Found now, not by the rename after the whole render.
        if (file.replaced.has_value())
            error = file.replaced->whyItCannotBeReplaced();

        return error.isEmpty() ? std::make_optional (std::move (file)) : std::nullopt;
    }

    bool OutputTarget::wouldReplaceSameFile (const std::string& first, const std::string& second)
    {
        const auto a = effectOn (first), b = effectOn (second);
        return (a.replaced.has_value() && (a.replaced == b.replaced || a.replaced == b.writtenInto))
               || (b.replaced.has_value() && b.replaced == a.writtenInto);
    }
}
