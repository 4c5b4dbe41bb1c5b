#include "CheckedFileWriter.h"

#include "InterruptCleanup.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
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

        // A temporary is named "." + the target's name + ".hush-render-" + 8 hex digits + ".part": hidden, so a
        // crash leaves no clutter in a listing, and marked so that what a crash left can be told from anything else.
        constexpr std::string_view temporaryMark = ".hush-render-", temporaryEnd = ".part";
        constexpr size_t temporaryDigits = 8;

        std::string temporaryNameFor (const std::string& name)
        {
            char digits[temporaryDigits + 1];
            std::snprintf (digits, sizeof (digits), "%08x", (unsigned int) juce::Random::getSystemRandom().nextInt());
            return "." + name + std::string (temporaryMark) + digits + std::string (temporaryEnd);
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

        // A run ended by SIGKILL or a power cut cannot remove its temporary. Removed here is only a regular file of
        // this user's with such a name and no other name, untouched for a day: no run still writes it.
        void removeStaleTemporaries (const std::string& folder)
        {
            const int folderFd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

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
                    ::unlinkat (folderFd, entry->d_name, 0);
            }

            ::closedir (listing);
        }

        // What a writer for the target would replace: an existing regular file by its device and inode, a file
        // still to be made by its folder and name; nothing for what is written straight through or refused.
        std::optional<std::tuple<dev_t, ino_t, std::string>> replacedFile (const juce::File& target)
        {
            auto path = target.getFullPathName().toStdString();
            struct stat info {};

            if (::stat (path.c_str(), &info) == 0)
                return S_ISREG (info.st_mode) ? std::make_optional (std::make_tuple (info.st_dev, info.st_ino, std::string()))
                                              : std::nullopt;

            if (juce::String error; ! followLinks (path, error))
                return std::nullopt;

            const auto slash = path.rfind ('/');

            if (slash == std::string::npos || ::stat (path.substr (0, slash + 1).c_str(), &info) != 0)
                return std::nullopt;

            return std::make_tuple (info.st_dev, info.st_ino, path.substr (slash + 1));
        }

        const char* describeNonFile (mode_t mode)
        {
            if (S_ISDIR (mode))  return "it is a folder";
            if (S_ISSOCK (mode)) return "it is a socket, not a file";
            if (S_ISBLK (mode))  return "it is a block device, not a file";
            return "it is not a regular file";
        }
    }

    class CheckedFileWriter::Stream : public juce::OutputStream
    {
    public:
        explicit Stream (CheckedFileWriter& w) : owner (w) {}

        void flush() override {}
        bool setPosition (juce::int64 newPosition) override { return owner.seek (newPosition); }
        juce::int64 getPosition() override { return owner.position; }
        bool write (const void* data, size_t size) override { return owner.write (data, size); }

    private:
        CheckedFileWriter& owner;
    };

    std::unique_ptr<CheckedFileWriter> CheckedFileWriter::create (const juce::File& target, juce::String& error)
    {
        auto path = target.getFullPathName().toStdString();
        struct stat info {};

        if (::stat (path.c_str(), &info) == 0)
        {
            if (! (S_ISREG (info.st_mode) || S_ISFIFO (info.st_mode) || S_ISCHR (info.st_mode)))
            {
                error = describeNonFile (info.st_mode);
                return nullptr;
            }

            if (isReadOnly (path, info))
            {
                error = "it is read-only";
                return nullptr;
            }

            // A pipe or a device has no file to replace; a FIFO blocks here until something reads it.
            if (! S_ISREG (info.st_mode))
            {
                const int fd = ::open (path.c_str(), O_WRONLY | O_CLOEXEC);

                if (fd < 0)
                {
                    error = std::strerror (errno);
                    return nullptr;
                }

                return std::unique_ptr<CheckedFileWriter> (new CheckedFileWriter (target, path, {}, fd, -1));
            }
        }
        else if (errno != ENOENT)
        {
            error = std::strerror (errno);
            return nullptr;
        }

        if (! followLinks (path, error))
            return nullptr;

        // Beside the file replaced, so that the rename stays on one file system.
        const auto slash = path.rfind ('/');
        const auto folder = path.substr (0, slash + 1), name = path.substr (slash + 1);

        for (int attempt = 0;; ++attempt)
        {
            const auto temporary = folder + temporaryNameFor (name);
            const auto slot = InterruptCleanup::add (temporary);
            const int fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

            if (fd >= 0)
            {
                removeStaleTemporaries (folder);
                return std::unique_ptr<CheckedFileWriter> (new CheckedFileWriter (target, path, temporary, fd, slot));
            }

            const auto reason = errno;
            InterruptCleanup::remove (slot);

            if (reason != EEXIST || attempt > 100)
            {
                error = std::strerror (reason);
                return nullptr;
            }
        }
    }

    bool CheckedFileWriter::wouldReplaceSameFile (const juce::File& first, const juce::File& second)
    {
        const auto replaced = replacedFile (first);
        return replaced.has_value() && replaced == replacedFile (second);
    }

    CheckedFileWriter::CheckedFileWriter (const juce::File& t, std::string replaced, std::string temporary, int descriptor, int slot)
        : target (t), replacedPath (std::move (replaced)), temporaryPath (std::move (temporary)), fd (descriptor), cleanupSlot (slot)
    {
    }

    CheckedFileWriter::~CheckedFileWriter()
    {
        if (fd >= 0)
            ::close (fd);

        if (! committed && ! writesStraightThrough())
            ::unlink (temporaryPath.c_str());

        InterruptCleanup::remove (cleanupSlot);
    }

    std::unique_ptr<juce::OutputStream> CheckedFileWriter::createStream()
    {
        return std::make_unique<Stream> (*this);
    }

    bool CheckedFileWriter::write (const void* data, size_t size)
    {
        if (failure.isNotEmpty() || fd < 0)
            return false;

        // A full disk often shows first as a short write, and only the next one reports why.
        for (size_t done = 0; done < size;)
        {
            const auto n = ::write (fd, static_cast<const char*> (data) + done, size - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                failure = n < 0 ? juce::String (std::strerror (errno)) : juce::String ("the disk took no more data");
                return false;
            }

            done += (size_t) n;
            position += n;
        }

        return true;
    }

    bool CheckedFileWriter::seek (juce::int64 newPosition)
    {
        if (failure.isNotEmpty() || fd < 0)
            return false;

        if (writesStraightThrough())
        {
            if (newPosition == position)
                return true;

            failure = "a pipe or a device cannot go back to change what it was sent";
            return false;
        }

        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        {
            failure = std::strerror (errno);
            return false;
        }

        position = newPosition;
        return true;
    }

    bool CheckedFileWriter::finish (juce::String& error)
    {
        // A pipe or a device has nothing to flush to a disk (and refuses fsync).
        if (fd >= 0 && failure.isEmpty() && ! writesStraightThrough() && ::fsync (fd) != 0)
            failure = std::strerror (errno);

        if (fd >= 0 && ::close (fd) != 0 && failure.isEmpty())
            failure = std::strerror (errno);

        fd = -1;
        finished = failure.isEmpty();
        error = failure;
        return finished;
    }

    bool CheckedFileWriter::commit (juce::String& error)
    {
        if (! finished)
        {
            error = failure.isNotEmpty() ? failure : juce::String ("the file was not finished");
            return false;
        }

        if (! writesStraightThrough() && ::rename (temporaryPath.c_str(), replacedPath.c_str()) != 0)
        {
            error = std::strerror (errno);
            return false;
        }

        committed = true;
        InterruptCleanup::remove (cleanupSlot);
        cleanupSlot = -1;
        return true;
    }
}
