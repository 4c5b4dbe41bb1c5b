#include "CheckedFileWriter.h"

#include "InterruptCleanup.h"
#include "OwnDescriptors.h"
#include "RenderTemporaries.h"
#include "ReplacedFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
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

        // What a writer for a target does, found without opening or making anything.
        struct Plan
        {
            enum class Kind { givenDescriptor, pipeOrDevice, replace } kind;
            int descriptor = -1;
            // The pipe or device, or the file to replace or make, links followed.
            std::string path;
            // The file there now, when there is one.
            std::optional<ReplacedFile> replaced;
        };

        std::optional<Plan> planFor (const std::string& target, juce::String& error)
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

                return error.isEmpty() ? std::make_optional (Plan { Plan::Kind::givenDescriptor, entry->number, {}, {} }) : std::nullopt;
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
                    return Plan { Plan::Kind::pipeOrDevice, -1, path, {} };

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

            Plan plan { Plan::Kind::replace, -1, path, ReplacedFile::read (path) };

            // Found now, not by the rename after the whole render.
            if (plan.replaced.has_value())
                error = plan.replaced->whyItCannotBeReplaced();

            return error.isEmpty() ? std::make_optional (std::move (plan)) : std::nullopt;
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

    juce::String CheckedFileWriter::refusalFor (const std::string& target)
    {
        juce::String error;
        planFor (target, error);
        return error;
    }

    std::unique_ptr<CheckedFileWriter> CheckedFileWriter::create (const std::string& target, juce::String& error)
    {
        auto plan = planFor (target, error);

        if (! plan.has_value())
            return nullptr;

        if (plan->kind == Plan::Kind::givenDescriptor)
            return intoGivenDescriptor (plan->descriptor, error);

        // A pipe or a device has no file to replace; a FIFO blocks here until something reads it.
        if (plan->kind == Plan::Kind::pipeOrDevice)
        {
            const int fd = ::open (plan->path.c_str(), O_WRONLY | O_CLOEXEC);

            if (fd < 0)
            {
                error = std::strerror (errno);
                return nullptr;
            }

            return std::unique_ptr<CheckedFileWriter> (new CheckedFileWriter (Mode::straightThrough, plan->path, {}, fd, -1));
        }

        // Beside the file replaced, so that the rename stays on one file system.
        const auto [folder, name] = folderAndName (plan->path);
        const auto longestName = ::pathconf (folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);

        for (int attempt = 0;; ++attempt)
        {
            const auto temporary = folder + RenderTemporaries::nameFor (name, longestName > 0 ? (size_t) longestName : NAME_MAX);
            const auto slot = InterruptCleanup::add (temporary);
            // Only its owner may read what will replace a file, until it takes that file's mode at the end.
            const int fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, plan->replaced ? 0600 : 0666);

            if (fd >= 0)
            {
                RenderTemporaries::holdAsLive (fd);
                RenderTemporaries::removeStale (folder);
                std::unique_ptr<CheckedFileWriter> writer (new CheckedFileWriter (Mode::replace, plan->path, temporary, fd, slot));
                writer->replaced = std::move (plan->replaced);
                return writer;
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

    std::unique_ptr<CheckedFileWriter> CheckedFileWriter::intoGivenDescriptor (int descriptor, juce::String& error)
    {
        // A copy of the descriptor shares its offset and its flags; closing the copy leaves the original open.
        const int fd = ::fcntl (descriptor, F_DUPFD_CLOEXEC, 0);
        struct stat info {};
        const int flags = fd >= 0 ? ::fcntl (fd, F_GETFL) : -1;

        if (flags < 0 || ::fstat (fd, &info) != 0)
        {
            error = std::strerror (errno);

            if (fd >= 0)
                ::close (fd);

            return nullptr;
        }

        const bool canGoBack = S_ISREG (info.st_mode) && (flags & O_APPEND) == 0 && ::lseek (fd, 0, SEEK_CUR) >= 0;
        return std::unique_ptr<CheckedFileWriter> (new CheckedFileWriter (canGoBack ? Mode::intoDescriptor : Mode::straightThrough,
                                                                          {}, {}, fd, -1));
    }

    bool CheckedFileWriter::wouldReplaceSameFile (const std::string& first, const std::string& second)
    {
        const auto a = effectOn (first), b = effectOn (second);
        return (a.replaced.has_value() && (a.replaced == b.replaced || a.replaced == b.writtenInto))
               || (b.replaced.has_value() && b.replaced == a.writtenInto);
    }

    CheckedFileWriter::CheckedFileWriter (Mode m, std::string replaced, std::string temporary, int descriptor, int slot)
        : mode (m), replacedPath (std::move (replaced)), temporaryPath (std::move (temporary)), fd (descriptor), cleanupSlot (slot)
    {
    }

    CheckedFileWriter::~CheckedFileWriter()
    {
        if (fd >= 0)
            ::close (fd);

        if (! committed && mode == Mode::replace)
            ::unlink (temporaryPath.c_str());

        InterruptCleanup::remove (cleanupSlot);
    }

    std::unique_ptr<juce::OutputStream> CheckedFileWriter::createStream()
    {
        return std::make_unique<Stream> (*this);
    }

    bool CheckedFileWriter::write (const void* data, size_t size)
    {
        if (failure.isNotEmpty() || fd < 0 || (mode == Mode::intoDescriptor && ! start.has_value() && ! seek (position)))
            return false;

        // A full disk often shows first as a short write, and only the next one reports why.
        for (size_t done = 0; done < size;)
        {
            const auto n = ::write (fd, static_cast<const char*> (data) + done, size - done);

            if (n < 0 && errno == EINTR)
                continue;

            // A descriptor handed over non-blocking (as programs built on an event loop hand them) is waited on,
            // as a blocking write would wait.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                pollfd ready { fd, POLLOUT, 0 };
                ::poll (&ready, 1, -1);
                continue;
            }

            if (n <= 0)
            {
                failure = n < 0 ? juce::String (std::strerror (errno)) : juce::String ("the disk took no more data");
                return false;
            }

            done += (size_t) n;
            position += n;
            end = std::max (end, position);
        }

        return true;
    }

    bool CheckedFileWriter::seek (juce::int64 newPosition)
    {
        if (failure.isNotEmpty() || fd < 0)
            return false;

        if (mode == Mode::straightThrough)
        {
            if (newPosition == position)
                return true;

            failure = "a pipe or a device cannot go back to change what it was sent";
            return false;
        }

        // A descriptor's file starts where its offset stood when this writer began; another writer into the same
        // descriptor may have moved it on since this one was opened.
        if (mode == Mode::intoDescriptor && ! start.has_value())
        {
            const auto offset = ::lseek (fd, 0, SEEK_CUR);

            if (offset < 0)
            {
                failure = std::strerror (errno);
                return false;
            }

            start = offset;
        }

        if (::lseek (fd, (off_t) (start.value_or (0) + newPosition), SEEK_SET) < 0)
        {
            failure = std::strerror (errno);
            return false;
        }

        position = newPosition;
        return true;
    }

    bool CheckedFileWriter::finish (juce::String& error)
    {
        struct stat info {};

        if (fd >= 0 && failure.isEmpty())
        {
            // The file as it is now, or as it was when the writer began if it is gone. A new file keeps the mode
            // it was made with.
            if (mode == Mode::replace)
            {
                if (const auto now = ReplacedFile::read (replacedPath); now.has_value())
                    now->passOnTo (fd);
                else if (replaced.has_value())
                    replaced->passOnTo (fd);
            }

            // The offset is left after the last byte, where whatever comes next in the descriptor's file belongs.
            if (mode == Mode::intoDescriptor && start.has_value() && ::lseek (fd, (off_t) (*start + end), SEEK_SET) < 0)
                failure = std::strerror (errno);

            // A pipe or a device has nothing to flush to a disk (and refuses fsync).
            if (failure.isEmpty() && ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && ::fsync (fd) != 0)
                failure = std::strerror (errno);
        }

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

        if (mode == Mode::replace && ::rename (temporaryPath.c_str(), replacedPath.c_str()) != 0)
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
