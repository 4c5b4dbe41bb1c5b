/*
 * Reads and writes whole cache files through POSIX descriptors, and frames the notifications they
 * hold. read, write and removeStaleTemporaries each take the process-wide lock that lockFor keeps
 * for each full path. write calls removeStaleTemporaries, writes a temporary file beside the
 * target and renames it over the target. A writer goes through serialiseNotification, then
 * fitSyncFile to trim the list, joinRecords and write. A reader goes through read, splitRecords
 * and then decodeSyncRecord on each record.
 */
#include "notifications/model/CacheFile.h"
#include "notifications/model/ServiceAnswer.h"
#include "platform/OutsideText.h"
#include "platform/ScopedDescriptor.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        // Width of each record's length prefix; fitSyncFile adds it to every record so its sum
        // matches what joinRecords writes.
        constexpr size_t lengthBytes = 8;

        // Reads exactly size bytes; false on an error or an early end.
        bool readExactly (int fd, char* destination, size_t size)
        {
            while (size > 0)
            {
                const auto got = ::read (fd, destination, size);

                // EINTR means a signal cut the call short before any byte came, so the read is
                // tried again instead of failing.
                if (got < 0 && errno == EINTR)
                    continue;

                // Zero means the file ended before size bytes came, as when it was cut short after
                // its size was taken.
                if (got <= 0)
                    return false;

                // A short read leaves the rest for the next turn: asking for 100 bytes and getting
                // 60 moves on by 60 and then asks for 40.
                destination += got;
                size -= (size_t) got;
            }

            return true;
        }

        // True only when one more read finds end of file; a byte still there or a read error both
        // give false.
        bool atEnd (int fd)
        {
            char extra;

            for (;;)
            {
                const auto got = ::read (fd, &extra, 1);

                if (got < 0 && errno == EINTR)
                    continue;

                return got == 0;
            }
        }

        // The name write's temporary files get: prefix "_temp", then the hexadecimal digits of a random number
        // and, when that name was taken, an underscore and a count.
        bool isTemporaryName (const char* name, const std::string& target)
        {
            const auto prefix = target + "_temp";
            const auto length = std::strlen (name);

            // The suffix must be 1 to 24 bytes long. For target "sync", "sync_temp" alone is
            // refused and "sync_temp3f0a_2" passes.
            if (length <= prefix.size() || length > prefix.size() + 24 || std::strncmp (name, prefix.c_str(), prefix.size()) != 0)
                return false;

            // Only lowercase hex digits and underscores may follow the prefix, so the target
            // itself and unrelated names never qualify.
            for (auto* p = name + prefix.size(); *p != 0; ++p)
                if (! ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f') || *p == '_'))
                    return false;

            return true;
        }
    }

    juce::CriticalSection& CacheFile::lockFor (const juce::File& file)
    {
        // Never freed: workers of any editor may still hold one while the process winds down.
        static auto* locks = new std::map<juce::String, std::unique_ptr<juce::CriticalSection>>();
        static std::mutex mapMutex;

        const std::lock_guard<std::mutex> guard (mapMutex);
        // operator[] inserts an empty slot for a path seen the first time; entries are never
        // erased, so the reference returned stays valid for the life of the process.
        auto& lock = (*locks)[file.getFullPathName()];

        if (lock == nullptr)
            lock = std::make_unique<juce::CriticalSection>();

        return *lock;
    }

    juce::MemoryBlock CacheFile::read (const juce::File& file)
    {
        // An empty path stands for no file: nothing is locked or opened.
        if (file.getFullPathName().isEmpty())
            return {};

        const juce::ScopedLock lock (lockFor (file));

        // Without waiting: a FIFO in the file's place would otherwise hold the caller until something writes to
        // it, and the first read happens in the editor's constructor.
        const ScopedDescriptor in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info;

        // fstat runs on the opened descriptor rather than the path, so the checks apply to the
        // very object that is read; a link to a regular file is followed here.
        if (in.fd < 0 || ::fstat (in.fd, &info) != 0 || ! S_ISREG (info.st_mode))
            return {};

        // The size is checked before anything is allocated; an empty file comes back as an empty
        // block, just like a missing one.
        if (info.st_size <= 0 || info.st_size > maxFileBytes)
            return {};

        juce::MemoryBlock bytes ((size_t) info.st_size);

        // A file that grew while it was read is not the file whose size was taken.
        if (! readExactly (in.fd, static_cast<char*> (bytes.getData()), bytes.getSize()) || ! atEnd (in.fd))
            return {};

        return bytes;
    }

    bool CacheFile::createEmpty (const juce::File& file)
    {
        if (file.getFullPathName().isEmpty())
            return false;

        // O_EXCL fails on any link, dangling or not, as it does on anything else already there.
        const ScopedDescriptor created (::open (file.getFullPathName().toRawUTF8(),
                                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
        // False whenever anything already stands at the path, the file itself included, so the
        // caller learns whether this call made it.
        return created.fd >= 0;
    }

    bool CacheFile::write (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        if (file.getFullPathName().isEmpty())
            return false;

        const juce::ScopedLock lock (lockFor (file));

        // A folder at the path is left alone and counts as a failed write.
        if (file.isDirectory())
            return false;

        // The result goes unchecked: a parent that is still missing makes the output stream fail
        // to open below.
        file.getParentDirectory().createDirectory();
        removeStaleTemporaries (file);
        // The temporary file sits beside the target; if any step fails before the rename, the
        // TemporaryFile's destructor deletes it.
        juce::TemporaryFile temporary (file);

        {
            // The stream lives in its own scope so that it is flushed and closed before the
            // temporary file replaces the target.
            juce::FileOutputStream out (temporary.getFile(), 16384);

            if (out.failedToOpen())
                return false;

            // An empty block writes nothing and leaves an empty file once renamed.
            if (bytes.getSize() > 0 && ! out.write (bytes.getData(), bytes.getSize()))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        return temporary.overwriteTargetFileWithTemporary();
    }

    void CacheFile::removeStaleTemporaries (const juce::File& file)
    {
        if (file.getFullPathName().isEmpty())
            return;

        // Names are compared as std::string bytes, the same form as the raw d_name entries.
        const auto target = file.getFileName().toStdString();
        auto* folder = ::opendir (file.getParentDirectory().getFullPathName().toRawUTF8());

        if (folder == nullptr)
            return;

        const auto now = std::time (nullptr);

        while (auto* entry = ::readdir (folder))
        {
            if (! isTemporaryName (entry->d_name, target))
                continue;

            struct stat info;

            // With AT_SYMLINK_NOFOLLOW a link fails S_ISREG, so neither a link nor what it points
            // to is ever removed.
            if (::fstatat (::dirfd (folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG (info.st_mode))
                continue;

            // The gap counts either way. With staleTemporarySeconds at 600, a file changed 700 s
            // ago or 700 s ahead is removed, and one 300 s off is kept. A failed unlink is
            // ignored.
            if (std::llabs ((long long) now - (long long) info.st_mtime) > staleTemporarySeconds)
                ::unlinkat (::dirfd (folder), entry->d_name, 0);
        }

        ::closedir (folder);
    }

    juce::MemoryBlock serialiseNotification (const Notification& notification)
    {
        // The block holds the UTF-8 bytes of the text, without a terminating zero.
        const auto text = juce::JSON::toString (notification.json);
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    std::optional<Notification> decodeSyncRecord (const juce::MemoryBlock& record, const StopCheck& shouldStop)
    {
        // Refused before any conversion, so an oversized record costs no text decoding or parse.
        if (record.getSize() > maxSyncRecordBytes)
            return std::nullopt;

        const auto text = OutsideText::textFromUtf8 (record.getData(), record.getSize());

        // Bytes that are not valid UTF-8 give no text and so no notification.
        if (! text)
            return std::nullopt;

        const auto parsed = parseShallowJson (*text, shouldStop);

        // Checked after the parse: a stop asked for during it makes the result unusable here,
        // whatever it holds.
        if (shouldStop && shouldStop())
            return std::nullopt;

        return ServiceAnswer::readElement (parsed);
    }

    juce::Array<Notification> fitSyncFile (juce::Array<Notification> notifications)
    {
        juce::Array<Notification> fitting;
        juce::int64 fileBytes = 0;

        for (auto& n : notifications)
        {
            // Each notification is serialised here only to measure its record.
            const auto dataBytes = serialiseNotification (n).getSize();
            const auto recordBytes = (juce::int64) (lengthBytes + dataBytes);

            // A misfit is skipped with continue, not break. With 900,000-byte records four fit
            // (3,600,032 bytes); a fifth would reach 4,500,040, over 4,194,304, and is dropped,
            // yet a smaller later one may still fit.
            if (dataBytes > maxSyncRecordBytes || fileBytes + recordBytes > CacheFile::maxFileBytes)
                continue;

            fileBytes += recordBytes;
            fitting.add (std::move (n));
        }

        return fitting;
    }

    juce::Array<juce::MemoryBlock> splitRecords (const juce::MemoryBlock& fileBytes)
    {
        juce::Array<juce::MemoryBlock> records;
        const auto* bytes = static_cast<const juce::uint8*> (fileBytes.getData());
        const size_t size = fileBytes.getSize();
        size_t position = 0;

        // position never passes size, so the subtraction cannot wrap; a tail of 1 to 7 bytes ends
        // the loop unread.
        while (size - position >= lengthBytes)
        {
            juce::uint64 length = 0;
            // Byte i carries bits 8i to 8i+7: little-endian, the order in which joinRecords'
            // writeInt64 writes.
            for (size_t i = 0; i < lengthBytes; ++i)
                length |= (juce::uint64) bytes[position + i] << (8 * i);

            position += lengthBytes;

            // Compared with what is left, never added to the position first: a length near 2^64 would wrap.
            if (length > (juce::uint64) (size - position))
                break;

            records.add (juce::MemoryBlock (bytes + position, (size_t) length));
            position += (size_t) length;
        }

        return records;
    }

    juce::MemoryBlock joinRecords (const juce::Array<juce::MemoryBlock>& records)
    {
        juce::MemoryOutputStream out;

        for (auto& record : records)
        {
            // MemoryOutputStream::writeInt64 writes little-endian, the 8-byte prefix that
            // splitRecords reads back.
            out.writeInt64 ((juce::int64) record.getSize());
            out.write (record.getData(), record.getSize());
        }

        return out.getMemoryBlock();
    }
}
