/*
 * Reads a zip archive into memory and serves its entries from that copy. open reads at most one
 * byte past the size limit, searches backwards from the end for the end-of-directory record, then
 * walks the central directory and fills entries and the parallel locations vector; both are
 * replaced only when the whole directory reads. extract relies on that state: it finds an entry's
 * local header, skips its name and extra field, copies stored bytes or inflates deflated ones, and
 * compares the CRC-32 before handing the bytes over. Every offset and length taken from the
 * archive is checked against the buffer before use.
 */
#include "ZipArchiveReader.h"

#include <zlib.h>

#include <cstring>

namespace ZelkPresetMenu
{
    namespace
    {
        constexpr std::uint32_t endOfDirectorySignature = 0x06054b50;
        constexpr std::uint32_t directoryEntrySignature = 0x02014b50;
        constexpr std::uint32_t localHeaderSignature = 0x04034b50;
        // Fixed parts of the three records; the variable-length name, extra and comment fields
        // follow each of them.
        constexpr std::size_t endOfDirectoryBytes = 22, directoryEntryBytes = 46, localHeaderBytes = 30;
        // The comment length is a 16-bit field, so the end record can lie at most this far before
        // the last 22 bytes.
        constexpr std::size_t maximumCommentBytes = 0xffff;

        constexpr std::uint16_t methodStored = 0, methodDeflated = 8;
        // Bits 0 and 6 of the general-purpose flags; either one makes extract refuse the entry.
        constexpr std::uint16_t flagEncrypted = 1u << 0, flagStrongEncryption = 1u << 6;

        // Unix file types in the upper half of the external attributes, as zip tools on Unix write them.
        constexpr std::uint32_t fileTypeMask = 0xf000, regularFileType = 0x8000;

        // Zip stores numbers little-endian; building them from single bytes works on any host
        // order and any alignment. For example, bytes 0x34, 0x12 give 0x1234.
        std::uint16_t read16 (const std::uint8_t* p) noexcept { return (std::uint16_t) (p[0] | (p[1] << 8)); }

        std::uint32_t read32 (const std::uint8_t* p) noexcept
        {
            return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
        }

        // Unpacks raw deflate data into a buffer of the exact size the directory claims. It fails
        // unless the stream ends with the buffer exactly full: a stream ending early leaves
        // produced short, and one needing more room stops without Z_STREAM_END.
        juce::Result inflateRaw (const std::uint8_t* source, std::size_t sourceSize, std::uint8_t* target, std::size_t targetSize)
        {
            z_stream stream {};

            // Negative window bits mean raw deflate with no zlib header or trailer, which is how
            // zip stores it; the caller checks the CRC.
            if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
                return juce::Result::fail ("The unpacker could not start.");

            stream.next_in = const_cast<Bytef*> (source);
            stream.avail_in = (uInt) sourceSize;
            stream.next_out = target;
            stream.avail_out = (uInt) targetSize;

            // One call does the whole entry: all input and the room for all output are given at once, so a stream
            // that wants more of either is damaged.
            const auto status = inflate (&stream, Z_FINISH);
            const auto produced = (std::size_t) stream.total_out;
            // total_out is read before inflateEnd releases the stream's state.
            inflateEnd (&stream);

            if (status != Z_STREAM_END)
                return juce::Result::fail ("An entry is damaged.");

            return produced == targetSize ? juce::Result::ok() : juce::Result::fail ("An entry is not the size it claims.");
        }
    }

    ZipArchiveReader::ZipArchiveReader (Limits limitsToUse) : limits (limitsToUse) {}

    juce::Result ZipArchiveReader::open (juce::InputStream& archive)
    {
        entries.clear();
        locations.clear();
        // Clearing first means a failed open leaves no entries from an earlier archive.
        bytes.reset();

        // One byte past the limit is enough to tell an archive that is over the limit, without
        // reading all of it.
        archive.readIntoMemoryBlock (bytes, (juce::pointer_sized_int) limits.maximumArchiveBytes + 1);

        if (bytes.getSize() > limits.maximumArchiveBytes)
            return juce::Result::fail ("The archive is far larger than expected.");

        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
        const auto size = bytes.getSize();

        if (size < endOfDirectoryBytes)
            return juce::Result::fail ("It is not a zip archive.");

        // The directory's end record sits at the very end, followed only by a comment of up to 64 KB.
        std::size_t end = size - endOfDirectoryBytes;
        // For example, a 100,000-byte archive starts at 99,978 and searches no lower than 99,978 −
        // 65,535 = 34,443.
        const auto lowest = end > maximumCommentBytes ? end - maximumCommentBytes : 0;

        // A candidate is taken only if its signature matches and the comment length at offset 20
        // fits in what follows it. The search runs backwards, so the last valid record wins.
        while (read32 (data + end) != endOfDirectorySignature || end + endOfDirectoryBytes + read16 (data + end + 20) > size)
        {
            if (end == lowest)
                return juce::Result::fail ("It is not a zip archive.");

            --end;
        }

        const auto* record = data + end;
        const std::size_t numEntries = read16 (record + 10);
        const std::size_t directorySize = read32 (record + 12);
        const std::size_t directoryOffset = read32 (record + 16);

        // Offsets 4 and 6 are disk numbers and 8 is the count on this disk; a single-disk archive
        // has zeros there and the same count as the total at offset 10.
        if (read16 (record + 4) != 0 || read16 (record + 6) != 0 || read16 (record + 8) != numEntries)
            return juce::Result::fail ("A spanned archive is not read.");

        // All-ones values mark fields whose real value lives in a 64-bit record.
        if (numEntries == 0xffff || directorySize == 0xffffffff || directoryOffset == 0xffffffff)
            return juce::Result::fail ("A 64-bit archive is not read.");

        if (numEntries > limits.maximumEntries)
            return juce::Result::fail ("The archive holds far more entries than expected.");

        // The directory must end before the end record. The subtraction form avoids overflowing
        // offset plus size.
        if (directoryOffset > end || directorySize > end - directoryOffset)
            return juce::Result::fail ("The archive's directory is damaged.");

        // Built locally and moved into the members only once every record has read.
        std::vector<Entry> foundEntries;
        std::vector<Location> foundLocations;
        foundEntries.reserve (numEntries);
        foundLocations.reserve (numEntries);

        std::size_t position = directoryOffset;
        const auto directoryEnd = directoryOffset + directorySize;

        for (std::size_t i = 0; i < numEntries; ++i)
        {
            // position only ever advances by a recordLength already checked to fit, so this
            // subtraction cannot wrap.
            if (directoryEnd - position < directoryEntryBytes || read32 (data + position) != directoryEntrySignature)
                return juce::Result::fail ("The archive's directory is damaged.");

            const auto* header = data + position;
            const std::size_t nameLength = read16 (header + 28);
            // Name, extra and comment lengths sit at 28, 30 and 32; for example, 46 + 10 + 0 + 0 =
            // 56 bytes for a 10-byte name.
            const std::size_t recordLength = directoryEntryBytes + nameLength + read16 (header + 30) + read16 (header + 32);

            if (recordLength > directoryEnd - position)
                return juce::Result::fail ("The archive's directory is damaged.");

            Location location;
            location.flags = read16 (header + 8);
            location.method = read16 (header + 10);
            location.checksum = read32 (header + 16);
            location.compressedSize = read32 (header + 20);
            location.localHeaderOffset = read32 (header + 42);

            Entry entry;
            entry.uncompressedSize = read32 (header + 24);
            entry.name.assign (reinterpret_cast<const char*> (header + directoryEntryBytes), nameLength);
            entry.isFolder = ! entry.name.empty() && entry.name.back() == '/';

            // The upper 16 bits hold a Unix mode. A type of zero, as written by tools that set no
            // mode, counts as regular, while for example a link's 0xa000 does not.
            const auto fileType = (read32 (header + 38) >> 16) & fileTypeMask;
            entry.isRegularFile = ! entry.isFolder && (fileType == 0 || fileType == regularFileType);

            // Any all-ones size or offset means the real value is in a 64-bit extra field.
            if (location.compressedSize == 0xffffffff || entry.uncompressedSize == 0xffffffff || location.localHeaderOffset == 0xffffffff)
                return juce::Result::fail ("A 64-bit archive is not read.");

            foundEntries.push_back (std::move (entry));
            foundLocations.push_back (location);
            position += recordLength;
        }

        entries = std::move (foundEntries);
        locations = std::move (foundLocations);
        return juce::Result::ok();
    }

    // index refers to both entries and locations, which open fills in step.
    juce::Result ZipArchiveReader::extract (std::size_t index, juce::MemoryBlock& contents) const
    {
        if (index >= entries.size())
            return juce::Result::fail ("There is no such entry.");

        const auto& entry = entries[index];
        const auto& location = locations[index];

        if ((location.flags & (flagEncrypted | flagStrongEncryption)) != 0)
            return juce::Result::fail ("An entry is encrypted.");

        // Checked before the output buffer is allocated from the claimed size.
        if (entry.uncompressedSize > limits.maximumEntryBytes)
            return juce::Result::fail ("An entry is far larger than expected.");

        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
        // Made 64-bit to match Location's fields, so the comparisons below need no narrowing.
        const auto size = (std::uint64_t) bytes.getSize();

        // The offset must fit, then the 30 fixed bytes, written as a subtraction so nothing
        // overflows.
        if (location.localHeaderOffset > size || size - location.localHeaderOffset < localHeaderBytes
            || read32 (data + location.localHeaderOffset) != localHeaderSignature)
            return juce::Result::fail ("An entry is damaged.");

        // The local header repeats the name and may carry different extra data; only its lengths matter here.
        const auto* local = data + location.localHeaderOffset;
        // Name length at 26 and extra length at 28. For example, offset 0 with an 8-byte name and
        // a 4-byte extra field puts the data at 42.
        const auto dataOffset = location.localHeaderOffset + localHeaderBytes + read16 (local + 26) + read16 (local + 28);

        // Bounds the whole compressed range before any of it is read.
        if (dataOffset > size || location.compressedSize > size - dataOffset)
            return juce::Result::fail ("An entry is damaged.");

        const auto* source = data + dataOffset;
        const auto targetSize = (std::size_t) entry.uncompressedSize;
        juce::MemoryBlock unpacked (targetSize);

        if (location.method == methodStored)
        {
            // A stored entry is its own bytes, so both sizes must agree.
            if (location.compressedSize != entry.uncompressedSize)
                return juce::Result::fail ("An entry is not the size it claims.");

            if (targetSize > 0)
                std::memcpy (unpacked.getData(), source, targetSize);
        }
        else if (location.method == methodDeflated)
        {
            // Even an empty entry holds a deflate stream, which needs somewhere to write.
            std::uint8_t none = 0;
            auto* target = targetSize > 0 ? static_cast<std::uint8_t*> (unpacked.getData()) : &none;

            if (auto result = inflateRaw (source, (std::size_t) location.compressedSize, target, targetSize); result.failed())
                return result;
        }
        else
        {
            return juce::Result::fail ("An entry is packed in a way this reader does not know.");
        }

        // CRC-32 of the unpacked bytes from zlib's starting value of 0, compared with the
        // directory's value; an empty entry checks zero bytes.
        const auto checksum = (std::uint32_t) crc32 (0L, static_cast<const Bytef*> (unpacked.getData()), (uInt) targetSize);

        if (checksum != location.checksum)
            return juce::Result::fail ("An entry is damaged.");

        // contents is touched only on success.
        contents = std::move (unpacked);
        return juce::Result::ok();
    }
}
