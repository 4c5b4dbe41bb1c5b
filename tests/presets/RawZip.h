#pragma once

// Builds zip archives byte by byte, so that tests can hand the factory installer entry names that are not UTF-8,
// links, directories that point many entries at one member, and headers that lie about sizes: things JUCE's own
// zip writer cannot make.

#include <juce_core/juce_core.h>

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hush::test
{
    class RawZip
    {
    public:
        /** How a member is packed, and the sizes its headers claim when they are to lie. */
        struct Packing
        {
            bool deflated = false;
            std::optional<std::uint32_t> claimedPackedSize, claimedSize;
        };

        /** Adds a stored member; returns its index for addEntryFor. */
        int addMember (const std::string& name, const std::string& contents, std::uint32_t unixMode = 0100644)
        {
            return addMember (name, contents, unixMode, Packing());
        }

        /** Adds a member packed as packing says; returns its index for addEntryFor. */
        int addMember (const std::string& name, const std::string& contents, std::uint32_t unixMode, const Packing& packing)
        {
            Member member { (std::uint32_t) local.size(), contents, unixMode };
            member.checksum = (std::uint32_t) crc32 (0L, reinterpret_cast<const Bytef*> (contents.data()), (uInt) contents.size());
            member.method = packing.deflated ? 8 : 0;

            const auto packed = packing.deflated ? deflateRaw (contents) : contents;
            member.packedSize = packing.claimedPackedSize.value_or ((std::uint32_t) packed.size());
            member.size = packing.claimedSize.value_or ((std::uint32_t) contents.size());

            put32 (local, 0x04034b50);
            put16 (local, 20); put16 (local, 0); put16 (local, member.method);   // version, flags, method
            put16 (local, 0); put16 (local, 0);                                  // time, date
            put32 (local, member.checksum);
            put32 (local, member.packedSize); put32 (local, member.size);
            put16 (local, (std::uint16_t) name.size()); put16 (local, 0);
            local += name;
            local += packed;

            members.push_back (member);
            addEntryFor ((int) members.size() - 1, name);
            return (int) members.size() - 1;
        }

        /** Adds one more directory entry, under any name, for a member already added. */
        void addEntryFor (int memberIndex, const std::string& name)
        {
            const auto& member = members[(std::size_t) memberIndex];

            put32 (directory, 0x02014b50);
            put16 (directory, (3 << 8) | 20); put16 (directory, 20);      // made on Unix, version needed
            put16 (directory, 0); put16 (directory, member.method);        // flags, method
            put16 (directory, 0); put16 (directory, 0);                    // time, date
            put32 (directory, member.checksum);
            put32 (directory, member.packedSize); put32 (directory, member.size);
            put16 (directory, (std::uint16_t) name.size()); put16 (directory, 0); put16 (directory, 0);
            put16 (directory, 0); put16 (directory, 0);                    // disk, internal attributes
            put32 (directory, member.unixMode << 16);
            put32 (directory, member.offset);
            directory += name;
            ++numEntries;
        }

        juce::MemoryBlock bytes() const
        {
            auto all = local + directory;
            put32 (all, 0x06054b50);
            put16 (all, 0); put16 (all, 0);
            put16 (all, (std::uint16_t) numEntries); put16 (all, (std::uint16_t) numEntries);
            put32 (all, (std::uint32_t) directory.size()); put32 (all, (std::uint32_t) local.size());
            put16 (all, 0);
            return { all.data(), all.size() };
        }

    private:
        struct Member
        {
            std::uint32_t offset;
            std::string contents;
            std::uint32_t unixMode;
            std::uint32_t checksum = 0, packedSize = 0, size = 0;
            std::uint16_t method = 0;
        };

        static std::string deflateRaw (const std::string& contents)
        {
            z_stream stream {};
            deflateInit2 (&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            std::string packed (deflateBound (&stream, (uLong) contents.size()), '\0');
            stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (contents.data()));
            stream.avail_in = (uInt) contents.size();
            stream.next_out = reinterpret_cast<Bytef*> (packed.data());
            stream.avail_out = (uInt) packed.size();
            deflate (&stream, Z_FINISH);
            packed.resize (stream.total_out);
            deflateEnd (&stream);
            return packed;
        }

        static void put16 (std::string& s, unsigned v) { s += (char) (v & 0xff); s += (char) ((v >> 8) & 0xff); }
        static void put32 (std::string& s, std::uint32_t v) { put16 (s, v & 0xffff); put16 (s, v >> 16); }

        std::string local, directory;
        std::vector<Member> members;
        int numEntries = 0;
    };
}
