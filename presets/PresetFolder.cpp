#include "PresetFolder.h"

#include "PresetFile.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#if __has_include(<BinaryData.h>)
 #include <BinaryData.h>
 #define HUSH_HAS_PRODUCT_STORE 1
#else
 #define HUSH_HAS_PRODUCT_STORE 0
#endif

namespace ZelkPresetMenu
{
    namespace
    {
        namespace fs = std::filesystem;

        // Deeper than anyone files presets, and a bound on the recursion whatever the links do.
        constexpr int maximumFolderDepth = 32;
        // A factory preset is about a kilobyte; an entry claiming more is not one.
        constexpr juce::int64 maximumEntryBytes = PresetFile::maximumBytes;

        void collectPresetFiles (const fs::path& folder, const juce::String& extension, int depth,
                                 std::set<fs::path>& visitedFolders, juce::Array<juce::File>& found, int maximumFiles)
        {
            std::error_code error;
            fs::directory_iterator entries (folder, fs::directory_options::skip_permission_denied, error);

            for (; ! error && entries != fs::directory_iterator(); entries.increment (error))
            {
                if (maximumFiles > 0 && found.size() >= maximumFiles)
                    return;

                const auto& entry = *entries;
                std::error_code entryError;

                // Both tests follow links, so a linked folder is walked and a linked preset is listed.
                if (entry.is_directory (entryError))
                {
                    const auto canonical = fs::canonical (entry.path(), entryError);

                    if (! entryError && depth < maximumFolderDepth && visitedFolders.insert (canonical).second)
                        collectPresetFiles (entry.path(), extension, depth + 1, visitedFolders, found, maximumFiles);
                }
                else if (entry.is_regular_file (entryError))
                {
                    const juce::File file (juce::CharPointer_UTF8 (entry.path().c_str()));

                    if (file.getFileName().endsWithIgnoreCase (extension))
                        found.add (file);
                }
            }
        }

        int comparePathsIgnoringCase (const juce::String& a, const juce::String& b)
        {
            auto pa = a.getCharPointer();
            auto pb = b.getCharPointer();

            for (;;)
            {
                const auto ca = juce::CharacterFunctions::toUpperCase (pa.getAndAdvance());
                const auto cb = juce::CharacterFunctions::toUpperCase (pb.getAndAdvance());

                if (ca != cb)
                    return ca < cb ? -1 : 1;

                if (ca == 0)
                    return 0;
            }
        }

        // Entries of an archive name places relative to the presets folder. Resource-fork companions from a Mac
        // and anything that climbs out of the folder are never written.
        bool isInstallableEntryPath (const juce::String& path)
        {
            if (path.isEmpty() || path.startsWithChar ('/') || (path.length() > 1 && path[1] == ':'))
                return false;

            for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
                if (part == ".." || part == "__MACOSX")
                    return false;

            return true;
        }

        bool writeNewFile (const juce::File& target, const juce::MemoryBlock& data)
        {
            // Written beside the target and moved into place, so an interrupted installation leaves no half preset.
            juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

            return temporary.getFile().replaceWithData (data.getData(), data.getSize())
                && ! target.exists()
                && temporary.overwriteTargetFileWithTemporary();
        }

        juce::CriticalSection archiveLock;
        juce::File archiveFile;
    }

    juce::File defaultPresetsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Zelk Audio")
            .getChildFile ("Hush - Sway Machine")
            .getChildFile ("Presets");
    }

    juce::String productPresetExtension()
    {
        return PresetFile::extensionFor ("Hush - Sway Machine");
    }

    juce::Array<juce::File> findPresetFiles (const juce::File& folder, const juce::String& extension, int maximumFiles)
    {
        juce::Array<juce::File> found;
        std::error_code error;
        const fs::path root (folder.getFullPathName().toStdString());
        const auto canonical = fs::canonical (root, error);

        if (error || ! fs::is_directory (canonical, error))
            return found;

        std::set<fs::path> visitedFolders { canonical };
        collectPresetFiles (root, extension, 0, visitedFolders, found, maximumFiles);
        return found;
    }

    void sortPresetFiles (juce::Array<juce::File>& files)
    {
        std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            const auto& pa = a.getFullPathName();
            const auto& pb = b.getFullPathName();
            const auto order = comparePathsIgnoringCase (pa, pb);
            return order != 0 ? order < 0 : pa.compare (pb) < 0;
        });
    }

    bool isSamePreset (const juce::File& a, const juce::File& b)
    {
        if (a == b)
            return true;

        std::error_code error;
        const bool same = fs::equivalent (fs::path (a.getFullPathName().toStdString()),
                                          fs::path (b.getFullPathName().toStdString()), error);
        return same && ! error;
    }

    std::unique_ptr<juce::InputStream> FactoryArchive::open()
    {
        juce::File file;

        {
            const juce::ScopedLock lock (archiveLock);
            file = archiveFile;
        }

        if (file != juce::File())
        {
            auto in = std::make_unique<juce::FileInputStream> (file);
            return in->openedOk() ? std::move (in) : nullptr;
        }

       #if HUSH_HAS_PRODUCT_STORE
        int size = 0;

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

    int installFactoryPresets (const juce::File& presetsFolder, const juce::String& extension, juce::InputStream* archive)
    {
        presetsFolder.createDirectory();

        const auto factoryFolder = presetsFolder.getChildFile ("Factory Presets");

        if (factoryFolder.isDirectory() && ! findPresetFiles (factoryFolder, extension, 1).isEmpty())
            return 0;

        if (archive == nullptr || ! presetsFolder.isDirectory())
            return 0;

        juce::ZipFile zip (*archive);
        int written = 0;

        // One entry that cannot be written does not keep the others out.
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);
            const auto path = entry->filename.replaceCharacter ('\\', '/');

            if (entry->isSymbolicLink || ! isInstallableEntryPath (path))
                continue;

            const auto target = presetsFolder.getChildFile (path);

            if (! target.isAChildOf (presetsFolder))
                continue;

            if (path.endsWithChar ('/'))
            {
                target.createDirectory();
                continue;
            }

            if (target.exists() || entry->uncompressedSize > maximumEntryBytes
                || ! target.getParentDirectory().createDirectory())
                continue;

            std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));

            if (in == nullptr)
                continue;

            juce::MemoryBlock data;
            in->readIntoMemoryBlock (data, (juce::pointer_sized_int) maximumEntryBytes + 1);

            if ((juce::int64) data.getSize() <= maximumEntryBytes && writeNewFile (target, data))
                ++written;
        }

        return written;
    }

    void installFactoryPresets()
    {
        auto archive = FactoryArchive::open();
        installFactoryPresets (defaultPresetsFolder(), productPresetExtension(), archive.get());
    }
}
