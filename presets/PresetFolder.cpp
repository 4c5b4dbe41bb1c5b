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

    PresetSearch searchPresetFiles (const juce::File& folder, const juce::String& extension, const FolderWalkLimits& limits)
    {
        PresetSearch search;
        std::error_code error;
        const fs::path root (folder.getFullPathName().toStdString());
        const auto canonicalRoot = fs::canonical (root, error);

        if (error || ! fs::is_directory (canonicalRoot, error))
            return search;

        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (limits.maximumSeconds));

        // Breadth first and without recursion: whatever a bound cuts off lies deepest, and no tree is deep enough
        // to exhaust the stack.
        std::deque<std::pair<fs::path, int>> pending { { root, 0 } };
        std::set<fs::path> visitedFolders { canonicalRoot };

        auto stop = [&search] (const juce::String& reason)
        {
            search.cutShort = reason;
            return search;
        };

        while (! pending.empty())
        {
            const auto [path, depth] = pending.front();
            pending.pop_front();

            fs::directory_iterator entries (path, fs::directory_options::skip_permission_denied, error);

            for (; ! error && entries != fs::directory_iterator(); entries.increment (error))
            {
                if (limits.maximumFiles > 0 && search.files.size() >= limits.maximumFiles)
                    return search;

                if (search.entriesVisited >= limits.maximumEntries)
                    return stop ("stopped after " + juce::String (limits.maximumEntries) + " entries");

                if (++search.entriesVisited % 64 == 0 && Clock::now() > deadline)
                    return stop ("stopped after " + juce::String (limits.maximumSeconds, 2) + " s");

                const auto& entry = *entries;
                std::error_code entryError;

                // A name that is not UTF-8 cannot become a juce::File; below a folder so named, no path could.
                const auto name = entry.path().filename().native();

                if (! ZelkAudio::isStrictUtf8 (name.data(), name.size()))
                {
                    if (search.namesNotUtf8++ == 0)
                        search.firstNameNotUtf8 = ZelkAudio::OutsideText::escapedBytes (entry.path().native());

                    continue;
                }

                // Both tests follow links, so a linked folder is walked and a linked preset is listed.
                if (entry.is_directory (entryError))
                {
                    if (depth >= limits.maximumDepth)
                    {
                        search.cutShort = "folders deeper than " + juce::String (limits.maximumDepth) + " levels were left out";
                        continue;
                    }

                    const auto canonical = fs::canonical (entry.path(), entryError);

                    if (! entryError && visitedFolders.insert (canonical).second)
                        pending.emplace_back (entry.path(), depth + 1);
                }
                else if (entry.is_regular_file (entryError))
                {
                    const auto file = ZelkAudio::OutsideText::fileFromNativePath (entry.path().native());

                    if (file.has_value() && file->getFileName().endsWithIgnoreCase (extension))
                        search.files.add (*file);
                }
            }

            error.clear();
        }

        return search;
    }

    juce::Array<juce::File> findPresetFiles (const juce::File& folder, const juce::String& extension, int maximumFiles)
    {
        FolderWalkLimits limits;
        limits.maximumFiles = maximumFiles;
        return searchPresetFiles (folder, extension, limits).files;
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
}
