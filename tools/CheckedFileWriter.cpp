#include "CheckedFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

    std::unique_ptr<CheckedFileWriter> CheckedFileWriter::create (const juce::File& target, juce::String& error)
    {
        if (target.isDirectory())
        {
            error = "it is a folder";
            return nullptr;
        }

        // Beside the target, so that the rename stays on one file system; hidden, so a crash leaves no clutter
        // in a listing.
        for (int attempt = 0;; ++attempt)
        {
            const auto temporary = target.getSiblingFile ("." + target.getFileName() + "."
                                                          + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".part");
            const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

            if (fd >= 0)
                return std::unique_ptr<CheckedFileWriter> (new CheckedFileWriter (target, temporary, fd));

            if (errno != EEXIST || attempt > 100)
            {
                error = std::strerror (errno);
                return nullptr;
            }
        }
    }

    CheckedFileWriter::CheckedFileWriter (const juce::File& t, const juce::File& temp, int descriptor)
        : target (t), temporary (temp), fd (descriptor)
    {
    }

    CheckedFileWriter::~CheckedFileWriter()
    {
        if (fd >= 0)
            ::close (fd);

        if (! committed)
            ::unlink (temporary.getFullPathName().toRawUTF8());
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
        if (fd >= 0 && failure.isEmpty() && ::fsync (fd) != 0)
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

        if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            error = std::strerror (errno);
            return false;
        }

        committed = true;
        return true;
    }
}
