#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZelkPresetMenu
{
    /** What a zip archive may hold before ZipArchiveReader refuses it. */
    struct ZipArchiveLimits
    {
        std::size_t maximumArchiveBytes = 16 * 1024 * 1024;
        std::size_t maximumEntries = 1024;
        std::size_t maximumEntryBytes = 1024 * 1024;
    };

    /** Reads a zip archive held in memory, checking every count, offset and size against the bytes that are there.
        JUCE's zip reader turns entry names into text without checking that they are UTF-8 (reading past the name on
        a broken one) and trusts the sizes an archive claims, so it is not fit for an archive that may be damaged
        or made to harm. Names are kept as the bytes the archive holds, for the caller to judge. Only stored and
        deflated entries without encryption are read. Holds the archive's bytes and no other state. */
    class ZipArchiveReader
    {
    public:
        using Limits = ZipArchiveLimits;

        /** One entry of the central directory. */
        struct Entry
        {
            std::string name;                  // the raw bytes of the name, not checked in any way
            std::uint64_t uncompressedSize = 0;
            bool isFolder = false;             // the name ends in "/"
            bool isRegularFile = false;        // neither a folder nor a link, device or other special file
        };

        explicit ZipArchiveReader (Limits limits = ZipArchiveLimits());

        /** Reads the archive and its central directory. Fails, holding no entries, when the archive is larger than
            the limit, holds more entries than the limit, or its directory is damaged or uses a form this reader
            does not read (spanned or 64-bit archives). */
        juce::Result open (juce::InputStream& archive);

        const std::vector<Entry>& getEntries() const noexcept { return entries; }

        /** Unpacks one entry, checking its size and checksum. Fails for an entry larger than the limit, an
            encrypted one or one packed by a method other than storing or deflating. */
        juce::Result extract (std::size_t index, juce::MemoryBlock& contents) const;

    private:
        struct Location
        {
            std::uint64_t localHeaderOffset = 0, compressedSize = 0;
            std::uint32_t checksum = 0;
            std::uint16_t method = 0, flags = 0;
        };

        const Limits limits;
        juce::MemoryBlock bytes;
        std::vector<Entry> entries;
        std::vector<Location> locations;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZipArchiveReader)
    };
}
