/*
 * Finds preset files by walking a folder tree breadth first within bounds on entries, depth, files
 * and time, then sorts and compares what it found. searchPresetFiles seeds a PendingFolders queue
 * through startWalk, then takes folders off it one at a time, queues their subfolders and collects
 * regular files whose names end with the extension. Each folder is recorded by its canonical path
 * in visitedFolders, so a folder reached through links is walked once. When a bound ends the walk,
 * stop records why and where, counts the queued folders and, through countRestOfFolder, the unread
 * rest of the current listing; describeWhatWasLeftOut turns those counts into text.
 */
#include "PresetFolder.h"

#include "PresetFile.h"
#include "platform/OutsideText.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <set>
#include <system_error>

namespace ZelkPresetMenu
{
    namespace
    {
        namespace fs = std::filesystem;

        // Compares upper-cased characters one at a time up to the terminator, so a shorter path
        // sorts first. For "Factory Presets X/a" against "Factory Presets/a", ' ' meets '/' and
        // the space, being lower, puts the first path ahead.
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

                // The characters are equal here, so a zero means both strings ended together.
                if (ca == 0)
                    return 0;
            }
        }

        // The folders still to walk, with their depth: the trees walked first (every folder found in them joins
        // them) ahead of everything else, so that no quantity of other entries can crowd them out of a walk that
        // stops at a bound.
        class PendingFolders
        {
        public:
            using Folder = std::pair<fs::path, int>;

            void addTreeWalkedFirst (const fs::path& path, int depth) { first.emplace_back (path, depth); }
            // While the folder being walked came from first, its subfolders join first too, so a
            // whole tree stays ahead of rest.
            void emplace_back (const fs::path& path, int depth) { (walkingFirstTree ? first : rest).emplace_back (path, depth); }

            bool empty() const { return first.empty() && rest.empty(); }
            std::size_t size() const { return first.size() + rest.size(); }
            const Folder& front() const { return first.empty() ? rest.front() : first.front(); }

            void pop_front()
            {
                // front() takes from first whenever it holds anything, so this pops the same
                // folder front() returned; call front() before pop_front(), and only when not
                // empty.
                walkingFirstTree = ! first.empty();
                (walkingFirstTree ? first : rest).pop_front();
            }

        private:
            std::deque<Folder> first, rest;
            bool walkingFirstTree = false;
        };

        // Marked as visited, the trees walked first are not walked again when root lists them.
        void startWalk (const fs::path& root, const juce::StringArray& foldersWalkedFirst, PendingFolders& pending,
                        std::set<fs::path>& visitedFolders)
        {
            for (const auto& name : foldersWalkedFirst)
            {
                std::error_code error;
                // The queued path is built on root rather than its canonical form, so files found
                // keep the names seen under root; a name that is missing or not a folder is
                // skipped.
                const auto child = root / fs::path (name.toStdString());
                const auto canonical = fs::canonical (child, error);

                if (! error && fs::is_directory (canonical, error) && visitedFolders.insert (canonical).second)
                    pending.addTreeWalkedFirst (child, 1);
            }

            // Root goes to rest, behind every first tree, and its own subfolders stay in rest.
            pending.emplace_back (root, 0);
        }

        // Only the names are read, so this is quick even for a folder far larger than the walk's bound; a folder
        // too slow to count in a moment is reported as "at least".
        void countRestOfFolder (fs::directory_iterator& rest, PresetSearch& search)
        {
            using Clock = std::chrono::steady_clock;
            // A budget of its own, apart from the walk's deadline, so counting stays short even
            // after the walk ran out of time.
            const auto deadline = Clock::now() + std::chrono::milliseconds (50);
            std::error_code error;

            for (; rest != fs::directory_iterator(); rest.increment (error))
            {
                // The clock is read only every 256 entries, when the count reaches 255, 511 and so
                // on.
                if (search.entriesLeftOut % 256 == 255 && Clock::now() > deadline)
                {
                    search.entriesLeftOutUncounted = true;
                    return;
                }

                ++search.entriesLeftOut;
            }

            // A read error ends the listing early, as the end of the folder would.
            search.entriesLeftOutUncounted = static_cast<bool> (error);
        }
    }

    juce::File defaultPresetsFolder()
    {
        const auto settings = ZelkAudio::OutsideText::userApplicationDataFolder();

        if (! settings.has_value())
            return {};

        return settings->getChildFile ("Zelk Audio")
            .getChildFile ("Hush - Sway Machine")
            .getChildFile ("Presets");
    }

    juce::String productPresetExtension()
    {
        return PresetFile::extensionFor ("Hush - Sway Machine");
    }

    PresetSearch searchPresetFiles (const juce::File& folder, const juce::String& extension, const FolderWalkLimits& limits,
                                    const juce::StringArray& foldersWalkedFirst)
    {
        PresetSearch search;
        std::error_code error;
        const fs::path root (folder.getFullPathName().toStdString());
        // The canonical root serves only the directory test and the visited set; the walk itself
        // lists root.
        const auto canonicalRoot = fs::canonical (root, error);

        if (error || ! fs::is_directory (canonicalRoot, error))
            return search;

        using Clock = std::chrono::steady_clock;
        // Seconds as a double become clock ticks, so 0.25 gives a deadline 250 ms away.
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (limits.maximumSeconds));

        // Breadth first and without recursion: whatever a bound cuts off lies deepest, and no tree is deep enough
        // to exhaust the stack.
        PendingFolders pending;
        // Root counts as visited, so a link back to it is not walked a second time.
        std::set<fs::path> visitedFolders { canonicalRoot };
        startWalk (root, foldersWalkedFirst, pending, visitedFolders);

        // rest points at the entry not yet looked at, so that entry is counted as left out too;
        // the returned PresetSearch becomes the walk's result.
        auto stop = [&search, &pending] (const juce::String& reason, const fs::path& folderPath, fs::directory_iterator& rest)
        {
            search.cutShort = reason;
            // A name on disk need not be UTF-8; such a folder goes unnamed rather than misread.
            if (juce::CharPointer_UTF8::isValidString (folderPath.c_str(), (int) folderPath.native().size()))
                search.folderCutShort = juce::File (juce::CharPointer_UTF8 (folderPath.c_str()));

            // The folder being listed has already been popped, so it is not among these.
            search.foldersLeftOut += (int) pending.size();
            countRestOfFolder (rest, search);
            return search;
        };

        while (! pending.empty())
        {
            const auto [path, depth] = pending.front();
            pending.pop_front();

            // An error in opening a folder ends only that folder's listing.
            fs::directory_iterator entries (path, fs::directory_options::skip_permission_denied, error);

            for (; ! error && entries != fs::directory_iterator(); entries.increment (error))
            {
                // Reaching maximumFiles ends the walk without setting cutShort, so it does not
                // count as cut short.
                if (limits.maximumFiles > 0 && search.files.size() >= limits.maximumFiles)
                    return search;

                // Tested before the count rises, so at most maximumEntries entries are looked at.
                if (search.entriesVisited >= limits.maximumEntries)
                    return stop ("stopped after " + juce::String (limits.maximumEntries) + " entries", path, entries);

                // The clock is read only every 64 entries.
                if (++search.entriesVisited % 64 == 0 && Clock::now() > deadline)
                    return stop ("stopped after " + juce::String (limits.maximumSeconds, 2) + " s", path, entries);

                const auto& entry = *entries;
                std::error_code entryError;

                // A name that is not UTF-8 cannot become a juce::File; below a folder so named, no path could.
                const auto name = entry.path().filename().native();

                if (! ZelkAudio::isStrictUtf8 (name.data(), name.size()))
                {
                    // Every such name is counted, but only the first one's path is kept.
                    if (search.namesNotUtf8++ == 0)
                        search.firstNameNotUtf8 = ZelkAudio::OutsideText::escapedBytes (entry.path().native());

                    continue;
                }

                // Both tests follow links, so a linked folder is walked and a linked preset is listed.
                if (entry.is_directory (entryError))
                {
                    // Root is depth 0: with maximumDepth 16, folders at depth 16 are listed, but
                    // their subfolders are counted as left out.
                    if (depth >= limits.maximumDepth)
                    {
                        search.cutShort = "folders deeper than " + juce::String (limits.maximumDepth) + " levels were left out";
                        ++search.foldersLeftOut;
                        continue;
                    }

                    // A folder whose canonical path cannot be found is skipped without a count.
                    const auto canonical = fs::canonical (entry.path(), entryError);

                    // Visited by canonical path but queued by the path through the link, so the
                    // files it holds are listed under the link.
                    if (! entryError && visitedFolders.insert (canonical).second)
                        pending.emplace_back (entry.path(), depth + 1);
                }
                else if (entry.is_regular_file (entryError))
                {
                    // A path the conversion refuses is skipped.
                    const auto file = ZelkAudio::OutsideText::fileFromNativePath (entry.path().native());

                    if (file.has_value() && file->getFileName().endsWithIgnoreCase (extension))
                        search.files.add (*file);
                }
            }

            // Clears the error so that the next folder's listing starts without it.
            error.clear();
        }

        return search;
    }

    juce::String describeWhatWasLeftOut (const PresetSearch& search)
    {
        juce::StringArray parts;

        if (search.entriesLeftOut > 0 || search.entriesLeftOutUncounted)
            parts.add ((search.entriesLeftOutUncounted ? "at least " : "") + juce::String (search.entriesLeftOut)
                       + " more entries of "
                       + (search.folderCutShort == juce::File() ? juce::String ("the folder being listed")
                                                                : search.folderCutShort.getFullPathName()));

        if (search.foldersLeftOut > 0)
            parts.add (juce::String (search.foldersLeftOut) + (search.foldersLeftOut == 1 ? " folder" : " folders"));

        return parts.joinIntoString (" and ");
    }

    juce::Array<juce::File> findPresetFiles (const juce::File& folder, const juce::String& extension, int maximumFiles)
    {
        // Every other bound keeps its default value.
        FolderWalkLimits limits;
        limits.maximumFiles = maximumFiles;
        return searchPresetFiles (folder, extension, limits).files;
    }

    void sortPresetFiles (juce::Array<juce::File>& files)
    {
        // A case-insensitive order alone would leave paths that differ only in case tied; the
        // case-sensitive tie-break decides between them, and stable_sort keeps equal paths in
        // their input order.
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
        // Matches the primary key of sortPresetFiles, so two paths it cannot tell apart count as
        // the same preset.
        return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
    }
}
