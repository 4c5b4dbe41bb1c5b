#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ZelkPresetMenu
{
    /** Where presets live for this user: the user application data folder / "Zelk Audio" / "Hush - Sway Machine" /
        "Presets". */
    juce::File defaultPresetsFolder();

    /** The file extension of this product's presets, ".hushswaymachinepreset". */
    juce::String productPresetExtension();

    /** Every preset file below folder, in no particular order. Extensions match without regard to case, hidden
        files count, folders do not; a linked folder is walked once at most, so a link loop ends. Stops after
        maximumFiles files when that is positive. */
    juce::Array<juce::File> findPresetFiles (const juce::File& folder, const juce::String& extension, int maximumFiles = 0);

    /** Sorts preset files into the order the preset bar steps through them: by full path, comparing character by
        character without regard to case, so "Factory Presets X/..." comes before "Factory Presets/...". Paths
        that differ only in case keep a fixed order among themselves. */
    void sortPresetFiles (juce::Array<juce::File>& files);

    /** True when both name the same file on disk (hard and symbolic links included); paths that differ only in
        case are different presets on a case-sensitive file system. */
    bool isSamePreset (const juce::File& a, const juce::File& b);

    /** The factory presets archive ("Factory Presets.zip") that a new presets folder is filled from. */
    namespace FactoryArchive
    {
        /** The archive's bytes, or nullptr when this build carries none. */
        std::unique_ptr<juce::InputStream> open();

        /** Reads the archive from a file instead of the embedded copy; an empty file goes back to the embedded
            one. For tests and tools. */
        void useFile (const juce::File& archive);
    }

    /** Fills the presets folder from the factory archive when its "Factory Presets" folder holds no preset file
        in any of its folders. Entries of macOS companions ("__MACOSX/"), links and entries that would land
        outside the presets folder are skipped, and an existing file is never replaced. Returns the number of
        files written. */
    int installFactoryPresets (const juce::File& presetsFolder, const juce::String& extension, juce::InputStream* archive);

    /** The same for this user's presets folder and the factory archive. */
    void installFactoryPresets();
}
