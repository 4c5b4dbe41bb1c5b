/*
 * Fills a presets folder from the factory zip archive. FactoryArchive::open yields the file set
 * through useFile or else the embedded resource, and install reads it with ZipArchiveReader,
 * passes every entry name through installablePath, plans the folders and files and checks the
 * total size before anything is written. Each file then goes through writeCompletely, and
 * isDamaged decides which existing files may be replaced; a full disk makes install delete the
 * files this run created and stop.
 */
#include "FactoryInstaller.h"

#include "PresetFile.h"
#include "PresetFolder.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if __has_include(<BinaryData.h>)
 #include <BinaryData.h>
 // Set only when BinaryData.h is present; it gates the embedded archive in open.
 #define HUSH_HAS_PRODUCT_STORE 1
#else
 #define HUSH_HAS_PRODUCT_STORE 0
#endif

namespace ZelkPresetMenu
{
    namespace
    {
        // Serialises useFile's write and open's read of archiveFile.
        juce::CriticalSection archiveLock;
        // An empty File means no override, so open falls back to the embedded copy.
        juce::File archiveFile;

        // diskFull is kept apart from failed because install stops and takes back its new files on
        // it, while failed only skips that entry.
        enum class WriteOutcome { written, failed, diskFull };

        // The bytes go to a hidden file beside the target, which is renamed over it only once every byte was
        // written and the file closed without error: a reader never sees half a preset.
        WriteOutcome writeCompletely (const juce::File& target, const juce::MemoryBlock& contents)
        {
            const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".installing-"
                                                          + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            const auto temporaryPath = temporary.getFullPathName().toStdString();

            // O_EXCL fails on an existing name instead of reusing it, O_NOFOLLOW refuses a
            // symbolic link there, and O_CLOEXEC keeps the descriptor out of child processes.
            const int fd = ::open (temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);

            if (fd < 0)
                return errno == ENOSPC || errno == EDQUOT ? WriteOutcome::diskFull : WriteOutcome::failed;

            const auto* data = static_cast<const char*> (contents.getData());
            std::size_t left = contents.getSize();
            int error = 0;

            // Short writes are continued from where they stopped, e.g. 10000 bytes taken as 4096
            // and then 5904; an interrupted write (EINTR) is retried.
            while (left > 0 && error == 0)
            {
                const auto written = ::write (fd, data, left);

                if (written > 0)
                {
                    data += written;
                    left -= (std::size_t) written;
                }
                else if (written < 0 && errno != EINTR)
                {
                    error = errno;
                }
                else if (written == 0)
                {
                    // A write of zero bytes with bytes left would loop forever, so it counts as an
                    // I/O error.
                    error = EIO;
                }
            }

            // A failing close counts as an error only when no earlier one was recorded, so the
            // first cause is kept.
            if (::close (fd) != 0 && error == 0)
                error = errno;

            // The temporary is a sibling, so it lies on the target's file system and rename
            // replaces the target in one step.
            if (error == 0 && ::rename (temporaryPath.c_str(), target.getFullPathName().toRawUTF8()) == 0)
                return WriteOutcome::written;

            // Reached with error still 0 only when rename failed, and errno holds its reason.
            if (error == 0)
                error = errno;

            ::unlink (temporaryPath.c_str());
            return error == ENOSPC || error == EDQUOT || error == EFBIG ? WriteOutcome::diskFull : WriteOutcome::failed;
        }

        // lstat does not follow links, so a symbolic link to a file is not taken as a regular
        // file; size is set only when true is returned.
        bool isRegularFileItself (const juce::File& file, juce::int64& size)
        {
            struct stat info {};

            if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
                return false;

            size = (juce::int64) info.st_size;
            return true;
        }

        // What an earlier run on a full disk, or a crash during one, may have left.
        bool isDamaged (const juce::File& file, const juce::String& extension)
        {
            juce::int64 size = 0;

            if (! isRegularFileItself (file, size))
                return false;   // a folder or a link of the user's

            // An empty file counts as damaged whatever its name.
            if (size == 0)
                return true;

            juce::ValueTree tree;
            // Only a file with the preset extension is parsed; any other non-empty file counts as
            // intact.
            return file.getFileName().endsWithIgnoreCase (extension) && PresetFile::read (file, tree).failed();
        }

        struct PlannedEntry
        {
            // Position in zip.getEntries(), used later to extract that entry.
            std::size_t index;
            juce::File target;
        };
    }

    std::unique_ptr<juce::InputStream> FactoryArchive::open()
    {
        juce::File file;

        {
            const juce::ScopedLock lock (archiveLock);
            file = archiveFile;
        }

        // A file set through useFile wins; when it cannot be opened the result is nullptr, with no
        // fallback to the embedded copy.
        if (file != juce::File())
        {
            auto in = std::make_unique<juce::FileInputStream> (file);
            return in->openedOk() ? std::move (in) : nullptr;
        }

       #if HUSH_HAS_PRODUCT_STORE
        int size = 0;

        // The stream reads the resource in place instead of copying it.
        if (const auto* data = BinaryData::getNamedResource ("Factory_Presets_zip", size); data != nullptr && size > 0)
            return std::make_unique<juce::MemoryInputStream> (data, (size_t) size, false);
       #endif

        return nullptr;
    }

    void FactoryArchive::useFile (const juce::File& archive)
    {
        const juce::ScopedLock lock (archiveLock);
        archiveFile = archive;
    }

    std::vector<juce::String> FactoryInstaller::installablePath (std::string_view name, const Limits& limits)
    {
        // The byte limit is checked on the raw bytes before the UTF-8 check.
        if (name.empty() || name.size() > limits.maximumNameBytes || ! ZelkAudio::isStrictUtf8 (name.data(), name.size()))
            return {};

        // Bytes above 0x7f were already judged by the UTF-8 check; this rejects control bytes and
        // DEL.
        for (const auto c : name)
            if ((unsigned char) c < 0x20 || c == 0x7f)
                return {};

        std::vector<juce::String> parts;
        std::size_t start = 0;

        // A folder entry ends in one separator.
        const auto end = name.back() == '/' || name.back() == '\\' ? name.size() - 1 : name.size();

        // For "dir/sub/", end is 7: parts "dir" and "sub", then start becomes 8 and the loop ends.
        // A leading separator or "a//b" yields an empty part and is rejected, so absolute names
        // never pass.
        while (start <= end)
        {
            auto stop = name.find_first_of ("/\\", start);

            if (stop == std::string_view::npos || stop > end)
                stop = end;

            const auto part = name.substr (start, stop - start);

            // Depth is checked before each push, so at most maximumNameDepth parts are returned.
            if (part.empty() || part == "." || part == ".." || part == "__MACOSX" || part.size() > 255
                || parts.size() >= limits.maximumNameDepth)
                return {};

            // "C:" would name a drive where such names mean one.
            if (parts.empty() && part.size() >= 2 && part[1] == ':')
                return {};

            parts.push_back (juce::String::fromUTF8 (part.data(), (int) part.size()));
            start = stop + 1;
        }

        return parts;
    }

    int FactoryInstaller::install (const juce::File& presetsFolder, const juce::String& extension,
                                   juce::InputStream* archive, const Limits& limits)
    {
        // Without a usable home there is no presets folder; an empty File would mean the file system's root.
        if (presetsFolder == juce::File())
            return 0;

        // Created first so a new folder passes the check below; a failure shows up there as not a
        // directory.
        presetsFolder.createDirectory();

        if (archive == nullptr || ! presetsFolder.isDirectory())
            return 0;

        const auto factoryFolder = presetsFolder.getChildFile ("Factory Presets");
        FolderWalkLimits oneIsEnough;
        oneIsEnough.maximumFiles = 1;
        // The factory presets count as installed once a single preset file is found; the search
        // stops at the first.
        const bool installed = factoryFolder.isDirectory() && ! searchPresetFiles (factoryFolder, extension, oneIsEnough).files.isEmpty();

        ZipArchiveReader zip (limits.archive);

        if (const auto opened = zip.open (*archive); opened.failed())
        {
            juce::Logger::writeToLog ("Factory presets not installed: " + opened.getErrorMessage());
            return 0;
        }

        // Every name is judged, and the bytes counted, before anything is written.
        std::vector<PlannedEntry> files;
        juce::Array<juce::File> folders;
        std::uint64_t totalBytes = 0;

        for (std::size_t i = 0; i < zip.getEntries().size(); ++i)
        {
            const auto& entry = zip.getEntries()[i];
            const auto parts = installablePath (entry.name, limits);

            // Rejected names and entries that are neither folder nor regular file, such as links,
            // are skipped.
            if (parts.empty() || ! (entry.isFolder || entry.isRegularFile))
                continue;

            auto target = presetsFolder;

            for (const auto& part : parts)
                target = target.getChildFile (part);

            if (entry.isFolder)
            {
                folders.add (target);
                continue;
            }

            // Summed from the sizes the archive declares, before any entry is extracted.
            totalBytes += entry.uncompressedSize;
            files.push_back ({ i, target });
        }

        if (totalBytes > limits.maximumTotalBytes)
        {
            juce::Logger::writeToLog ("Factory presets not installed: the archive unpacks to far more than expected.");
            return 0;
        }

        // Folders are created only on a first install, so ones the user deleted later stay gone.
        if (! installed)
            for (const auto& folder : folders)
                folder.createDirectory();

        juce::Array<juce::File> created;
        int written = 0;

        for (const auto& [index, target] : files)
        {
            // A dangling symbolic link is not missing; isDamaged then refuses it, so nothing is
            // written through it.
            const bool missing = ! target.exists() && ! target.isSymbolicLink();
            const bool empty = zip.getEntries()[index].uncompressedSize == 0;

            // Missing: written only on a first install. Present: skipped when the archive's entry
            // is empty or the file is not damaged, otherwise replaced.
            if (missing ? installed : (empty || ! isDamaged (target, extension)))
                continue;

            juce::MemoryBlock contents;

            // One entry that cannot be unpacked or written does not keep the others out.
            if (zip.extract (index, contents).failed() || ! target.getParentDirectory().createDirectory())
                continue;

            const auto outcome = writeCompletely (target, contents);

            if (outcome == WriteOutcome::written)
            {
                ++written;

                if (missing)
                    created.add (target);
            }
            else if (outcome == WriteOutcome::diskFull)
            {
                // With only part of the set in place, the next run would take the factory presets as installed
                // and never add the rest.
                for (const auto& file : created)
                    file.deleteFile();

                juce::Logger::writeToLog ("Factory presets not installed: the disk is full.");
                // written includes the created files just deleted; e.g. 5 written of which 3
                // created returns 2, the damaged files replaced.
                return written - created.size();
            }
        }

        return written;
    }

    int installFactoryPresets (const juce::File& presetsFolder, const juce::String& extension, juce::InputStream* archive)
    {
        return FactoryInstaller::install (presetsFolder, extension, archive);
    }

    void installFactoryPresets()
    {
        auto archive = FactoryArchive::open();
        // A null archive still creates the presets folder; install then returns 0.
        installFactoryPresets (defaultPresetsFolder(), productPresetExtension(), archive.get());
    }
}
