#include "CheckedFileWriter.h"

#include "InterruptCleanup.h"
#include "OutputTarget.h"
#include "RenderTemporaries.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hush::render
{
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
        OutputTarget::find (target, error);
        return error;
    }

    std::unique_ptr<CheckedFileWriter> CheckedFileWriter::create (const std::string& target, juce::String& error)
    {
        auto found = OutputTarget::find (target, error);

        if (! found.has_value())
            return nullptr;

        if (found->kind == OutputTarget::Kind::givenDescriptor)
            return intoGivenDescriptor (found->descriptor, error);

        // A pipe or a device has no file to replace; a FIFO blocks here until something reads it.
        if (found->kind == OutputTarget::Kind::pipeOrDevice)
        {
            const int fd = ::open (found->path.c_str(), O_WRONLY | O_CLOEXEC);

            if (fd < 0)
            {
                error = std::strerror (errno);
                return nullptr;
            }

            return std::unique_ptr<CheckedFileWriter> (new CheckedFileWriter (Mode::straightThrough, found->path, {}, fd, -1));
        }

        // Beside the file replaced, so that the rename stays on one file system.
        const auto& folder = found->folder;
        const auto longestName = ::pathconf (folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);

        for (int attempt = 0;; ++attempt)
        {
            const auto temporary = folder + RenderTemporaries::nameFor (found->name, longestName > 0 ? (size_t) longestName : NAME_MAX);
            const auto slot = InterruptCleanup::add (temporary);
            // Only its owner may read what will replace a file, until it takes that file's mode at the end.
            const int fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, found->replaced ? 0600 : 0666);

            if (fd >= 0)
            {
                RenderTemporaries::holdAsLive (fd);
                RenderTemporaries::removeStale (folder);
                std::unique_ptr<CheckedFileWriter> writer (new CheckedFileWriter (Mode::replace, found->path, temporary, fd, slot));
                writer->replaced = std::move (found->replaced);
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
        return OutputTarget::wouldReplaceSameFile (first, second);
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
