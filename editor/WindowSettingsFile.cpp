/*
 * Reads and writes the window handler's settings files with plain POSIX calls on juce::File paths.
 * read opens a file without blocking and checks the opened descriptor is a regular file. It stops
 * once more than largestText bytes have come in and keeps the text only when every byte passes
 * isSettingsText. sizeFromBoundsText and integerFrom turn such text into numbers and never fail:
 * bad input gives 0 or a saturated value. replace writes a uniquely named temporary sibling and
 * renames it over the target, so a reader finds either the old content or the new.
 * setOwnerWritable and isOwnerWritable set and test the owner's write bit, which serves as the
 * lock.
 */
#include "editor/WindowSettingsFile.h"
#include "platform/ScopedDescriptor.h"

#include <atomic>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZelkAudio
{

namespace
{
    bool isSeparator (char c) { return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool isWhiteSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

    // write may take only part of the text, so the loop goes on from where it stopped. A return of
    // zero, or any error but EINTR, gives false, and replace then drops the temporary.
    bool writeAll (int fd, std::string_view text)
    {
        while (! text.empty())
        {
            const auto written = ::write (fd, text.data(), text.size());

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            text.remove_prefix ((std::size_t) written);
        }

        return true;
    }
}

std::optional<std::string> WindowSettingsFile::read (const juce::File& file)
{
    const auto path = pathOf (file);

    if (path.empty())
        return std::nullopt;

    // Non-blocking, so that a FIFO without a writer cannot stall the message thread in open.
    ScopedDescriptor in (::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info;

    // The type is checked on the opened descriptor, so it belongs to the very file that is read. A
    // FIFO or device opened without blocking is refused here, before any read.
    if (in.fd < 0 || ::fstat (in.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    std::string bytes;
    char buffer[256];

    // The loop runs while the size is at most largestText, so a file of exactly 1024 bytes reads
    // four full buffers and then 0 and is accepted. A larger file stops after at most 1280 bytes
    // and fails the size check below.
    while (bytes.size() <= largestText)
    {
        const auto got = ::read (in.fd, buffer, sizeof (buffer));

        if (got < 0 && errno == EINTR)
            continue;

        // Any other read error gives nothing rather than a partial text.
        if (got < 0)
            return std::nullopt;

        if (got == 0)
            break;

        bytes.append (buffer, (std::size_t) got);
    }

    if (bytes.size() > largestText || ! isSettingsText (bytes))
        return std::nullopt;

    return bytes;
}

bool WindowSettingsFile::isSettingsText (std::string_view bytes)
{
    // An empty text passes.
    for (const char c : bytes)
        if (! ((c >= '0' && c <= '9') || c == '-' || c == '+' || isSeparator (c)))
            return false;

    return true;
}

std::pair<int, int> WindowSettingsFile::sizeFromBoundsText (std::string_view text)
{
    while (! text.empty() && isWhiteSpace (text.front()))
        text.remove_prefix (1);

    // Every separator ends a field, so two in a row make an empty one.
    int fields[4] = {};

    for (int index = 0; index < 4 && ! text.empty(); ++index)
    {
        std::size_t end = 0;

        // Any separator ends a field, so "0 0 800 600" gives fields 0, 0, 800 and 600 and returns
        // {800, 600}. "1 2  800 600", with two spaces, gives 1, 2, 0 and 800 and returns {0, 800}.
        while (end < text.size() && ! isSeparator (text[end]))
            ++end;

        fields[index] = integerFrom (text.substr (0, end));
        // The separator is skipped with the field, except when the field ran to the end of the
        // text.
        text.remove_prefix (end < text.size() ? end + 1 : end);
    }

    // Fields the text does not reach keep their 0.
    return { fields[2], fields[3] };
}

int WindowSettingsFile::integerFrom (std::string_view text)
{
    while (! text.empty() && isWhiteSpace (text.front()))
        text.remove_prefix (1);

    bool negative = false;

    if (! text.empty() && (text.front() == '-' || text.front() == '+'))
    {
        negative = text.front() == '-';
        text.remove_prefix (1);
    }

    long long value = 0;

    for (const char c : text)
    {
        if (c < '0' || c > '9')
            break;

        // The cap at INT_MAX + 1 keeps a long run of digits from overflowing the long long.
        // "99999999999" stops at 2147483648, which the limit below brings to INT_MAX; with a minus
        // sign it negates to exactly INT_MIN.
        value = std::min (value * 10 + (c - '0'), (long long) INT_MAX + 1);
    }

    if (negative)
        value = -value;

    return (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, value);
}

bool WindowSettingsFile::replace (const juce::File& file, std::string_view text)
{
    const auto path = pathOf (file);

    if (path.empty())
        return false;

    // The process id and the counter make each call's temporary name distinct, across threads too.
    // O_EXCL then refuses a file already there instead of writing into it.
    static std::atomic<unsigned> serial { 0 };
    const auto temporary = pathOf (file.getSiblingFile ("." + file.getFileName() + ".tmp-"
                                                        + juce::String (::getpid()) + "-" + juce::String (++serial)));

    ScopedDescriptor out (::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));

    if (out.fd < 0)
        return false;

    struct stat old;
    // lstat does not follow a link, so a link in the file's place keeps no mode: the new file gets
    // 0666 less the umask, and the rename replaces the link itself.
    const bool keepsMode = ::lstat (path.c_str(), &old) == 0 && S_ISREG (old.st_mode);
    // The data is flushed before the rename, so the file's name never points at content that is
    // not yet on disk.
    bool written = (! keepsMode || ::fchmod (out.fd, old.st_mode & 07777) == 0)
                   && writeAll (out.fd, text)
                   && ::fsync (out.fd) == 0;

    // A failing close counts as a failed write. The descriptor is already closed, so the guard is
    // left holding -1.
    written = ::close (out.fd) == 0 && written;
    out.fd = -1;

    if (written && ::rename (temporary.c_str(), path.c_str()) == 0)
        return true;

    ::unlink (temporary.c_str());
    return false;
}

bool WindowSettingsFile::setOwnerWritable (const juce::File& file, bool writable)
{
    const auto path = pathOf (file);

    if (path.empty())
        return false;

    // Opened without following a link, and changed through the descriptor: what gets the new mode is exactly the
    // file that was checked.
    ScopedDescriptor handle (::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info;

    if (handle.fd < 0 || ::fstat (handle.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    const mode_t mode = info.st_mode & 07777;
    // Only the owner's write bit changes: 0644 becomes 0444 when cleared and goes back to 0644
    // when set.
    return ::fchmod (handle.fd, writable ? (mode | S_IWUSR) : (mode & ~(mode_t) S_IWUSR)) == 0;
}

bool WindowSettingsFile::isOwnerWritable (const juce::File& file)
{
    const auto path = pathOf (file);
    struct stat info;

    // stat follows links, so this tests what a link points at. A directory counts as not writable.
    return ! path.empty() && ::stat (path.c_str(), &info) == 0 && ! S_ISDIR (info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

} // namespace ZelkAudio
