#pragma once

#include <juce_core/juce_core.h>

namespace ZelkPresetMenu
{
    /** Where presets live for this user: the user application data folder / "Zelk Audio" / "Hush - Sway Machine" /
        "Presets"; an empty File when the home folder is not an absolute UTF-8 path (nothing is listed or
        installed then). */
    juce::File defaultPresetsFolder();

    /** The file extension of this product's presets, ".hushswaymachinepreset". */
    juce::String productPresetExtension();

    /** Bounds on a walk of a presets folder, which a user may have linked to a huge tree (a shared drive, or "/")
        or to a tree that links back into itself. */
    struct FolderWalkLimits
    {
        int maximumEntries = 10000;      // folder entries looked at, in all folders together
        int maximumDepth = 16;           // folders below the one walked
        int maximumFiles = 0;            // stop after this many preset files; 0: no limit
        double maximumSeconds = 0.25;    // a slow or network drive stops the walk here
    };

    /** What a walk found, and whether it saw everything. */
    struct PresetSearch
    {
        juce::Array<juce::File> files;
        int entriesVisited = 0;
        /** Empty when the whole tree was walked (or maximumFiles were found); otherwise which bound ended it. */
        juce::String cutShort;
        /** Entries of the folder being listed when a bound ended the walk that were not looked at. */
        int entriesLeftOut = 0;
        /** True when counting those entries ran out of time too: there are at least entriesLeftOut. */
        bool entriesLeftOutUncounted = false;
        /** The folder whose listing was cut short, if any. */
        juce::File folderCutShort;
        /** Folders never walked: too deep, or still waiting when a bound ended the walk. */
        int foldersLeftOut = 0;
        /** Entries left out (with all they hold) because their names are not UTF-8, and the first one's path with
            such bytes escaped. */
        int namesNotUtf8 = 0;
        juce::String firstNameNotUtf8;
    };

    /** Every preset file below folder, in no particular order, within the limits; the named children in
        foldersWalkedFirst come first, then folders nearer the top. Extensions match without regard to case,
        hidden files count, folders do not; links are followed, but a folder is walked once at most, so a link
        loop ends. */
    PresetSearch searchPresetFiles (const juce::File& folder, const juce::String& extension, const FolderWalkLimits& limits = {},
                                    const juce::StringArray& foldersWalkedFirst = {});

    /** What a walk cut short left out, for a log line ("12 more entries of .../Presets and 3 folders"); empty
        when nothing was. */
    juce::String describeWhatWasLeftOut (const PresetSearch& search);

    /** The folder of the presets folder that the factory presets are installed in. */
    inline constexpr const char* factoryFolderName = "Factory Presets";

    /** The files of searchPresetFiles with the default limits, stopping after maximumFiles files when that is
        positive. */
    juce::Array<juce::File> findPresetFiles (const juce::File& folder, const juce::String& extension, int maximumFiles = 0);

    /** Sorts preset files into the order the preset bar steps through them: by full path, comparing character by
        character without regard to case, so "Factory Presets X/..." comes before "Factory Presets/...". Paths
        that differ only in case keep a fixed order among themselves. */
    void sortPresetFiles (juce::Array<juce::File>& files);

    /** True when both paths are equal without regard to case. A link is a preset of its own, so stepping through
        the list passes both it and its target. */
    bool isSamePreset (const juce::File& a, const juce::File& b);
}
