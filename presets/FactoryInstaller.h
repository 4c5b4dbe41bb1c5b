#pragma once

#include "ZipArchiveReader.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ZelkPresetMenu
{
    /** The factory presets archive ("Factory Presets.zip") that a new presets folder is filled from. */
    namespace FactoryArchive
    {
        /** The archive's bytes, or nullptr when this build carries none. */
        std::unique_ptr<juce::InputStream> open();

        /** Reads the archive from a file instead of the embedded copy; an empty file goes back to the embedded
            one. For tests and tools. */
        void useFile (const juce::File& archive);
    }

    /** Bounds on what the factory installer writes, far above what the factory presets need. */
    struct FactoryInstallLimits
    {
        ZipArchiveLimits archive;
        std::uint64_t maximumTotalBytes = 8 * 1024 * 1024;
        std::size_t maximumNameBytes = 1024;
        std::size_t maximumNameDepth = 8;
    };

    /** Unpacks the factory presets archive into a presets folder. Any archive is treated as possibly hostile: each
        entry name is judged as bytes before it becomes a path, and the number of entries and the bytes written are
        bounded. Each file is written completely or not at all, and a disk that fills up takes back the files this
        run created, so that a later run installs them all once there is room. */
    class FactoryInstaller
    {
    public:
        using Limits = FactoryInstallLimits;

        /** The folders of a relative entry name that may be written below the presets folder, or nothing when the
            name must not be: not UTF-8, control characters, absolute, a drive letter, ".", "..", empty parts,
            macOS companions ("__MACOSX"), or beyond the length and depth limits. Backslashes count as
            separators. */
        static std::vector<juce::String> installablePath (std::string_view name, const Limits& limits);

        /** Fills presetsFolder from the archive when its "Factory Presets" folder holds no preset file yet; in
            every case replaces an installed file of the archive that is empty or, for a preset, cannot be read.
            A file of the user's that reads well is never replaced, and a deleted one is not brought back once the
            factory presets are installed. Returns the number of files written. */
        static int install (const juce::File& presetsFolder, const juce::String& extension, juce::InputStream* archive,
                            const Limits& limits = FactoryInstallLimits());
    };

    /** The same as FactoryInstaller::install with the default limits. */
    int installFactoryPresets (const juce::File& presetsFolder, const juce::String& extension, juce::InputStream* archive);

    /** The same for this user's presets folder and the factory archive. */
    void installFactoryPresets();
}
