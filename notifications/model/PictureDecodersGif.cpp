// GIF pictures (first frame) with a decoder of our own: JUCE's reads before its buffers and past its tables on
// damaged data, and it sizes its image from the frame header without any limit.

#include "PictureDecoders.h"

#include <array>
#include <optional>
#include <vector>

namespace ZelkAudio::PluginNotifications::PictureDecoders
{
    namespace
    {
        // Reads bytes forward from a fixed buffer. Only has() checks the bounds; byte(), take()
        // and skip() trust that the caller asked has() for at least as many bytes first, which
        // every caller here does.
        class ByteReader
        {
        public:
            ByteReader (const juce::uint8* d, size_t s) : data (d), size (s) {}

            bool has (size_t n) const { return size - position >= n; }
            juce::uint8 byte() { return data[position++]; }
            // The low byte is read in its own statement so that it comes before the high byte;
            // inside one expression the two calls could run in either order.
            int littleEndianShort() { const int low = byte(); return low | (byte() << 8); }
            const juce::uint8* take (size_t n) { const auto* p = data + position; position += n; return p; }
            void skip (size_t n) { position += n; }

        private:
            const juce::uint8* data;
            size_t size, position = 0;
        };

        using Palette = std::vector<juce::PixelARGB>;

        // The low three flag bits n give 2 << n colours, from 2 up to 256: bits 7 give 256
        // colours, which need 768 bytes. The whole table is checked with has() before it is read.
        std::optional<Palette> readPalette (ByteReader& in, int packedFlags)
        {
            const size_t entries = (size_t) 2 << (packedFlags & 7);

            if (! in.has (entries * 3))
                return std::nullopt;

            Palette palette (entries);

            for (auto& colour : palette)
            {
                const auto r = in.byte(), g = in.byte(), b = in.byte();
                colour.setARGB (0xff, r, g, b);
            }

            return palette;
        }

        // Data sub-blocks up to their empty terminator; false when the data ends first.
        bool readSubBlocks (ByteReader& in, std::vector<juce::uint8>* collected)
        {
            // Each block is one length byte followed by that many bytes. With collected null, the
            // blocks are only skipped.
            for (;;)
            {
                if (! in.has (1))
                    return false;

                const size_t length = in.byte();

                if (length == 0)
                    return true;

                if (! in.has (length))
                    return false;

                const auto* block = in.take (length);

                if (collected != nullptr)
                    collected->insert (collected->end(), block, block + length);
            }
        }

        // LZW codes of the frame into palette indices, row after row in the order the data holds them. Stops at
        // the end code, at the end of the data, at a code that cannot occur, or when every pixel is filled.
        void decompress (const std::vector<juce::uint8>& codes, int minimumCodeSize, std::vector<juce::uint8>& indices)
        {
            constexpr int maxCodes = 4096;
            std::array<juce::uint16, maxCodes> prefix {};
            std::array<juce::uint8, maxCodes> suffix {};
            std::array<juce::uint8, maxCodes + 1> stack {};

            // For minimumCodeSize 8, the clear code is 256 and the end code is 257. Table entries
            // start at 258 and codes start 9 bits wide.
            const int clearCode = 1 << minimumCodeSize, endCode = clearCode + 1;
            int codeSize = minimumCodeSize + 1, nextCode = clearCode + 2, previous = -1;
            juce::uint8 first = 0;

            // Codes below the clear code stand for themselves, so their suffix is their own value
            // and their chain ends there.
            for (int i = 0; i < clearCode; ++i)
                suffix[(size_t) i] = (juce::uint8) i;

            size_t bitPosition = 0, written = 0;
            const size_t totalBits = codes.size() * 8;

            // Codes are packed starting from the lowest bit of each byte. The loop stops when a
            // full code no longer fits in the remaining bits.
            while (written < indices.size() && bitPosition + (size_t) codeSize <= totalBits)
            {
                int code = 0;

                for (int bit = 0; bit < codeSize; ++bit, ++bitPosition)
                    code |= ((codes[bitPosition >> 3] >> (bitPosition & 7)) & 1) << bit;

                if (code == clearCode)
                {
                    codeSize = minimumCodeSize + 1;
                    nextCode = clearCode + 2;
                    previous = -1;
                    continue;
                }

                if (code == endCode)
                    return;

                // The first code after a clear must be a literal index. Anything else ends the
                // decoding, because it has no earlier string to extend.
                if (previous < 0)
                {
                    if (code >= clearCode)
                        return;

                    first = (juce::uint8) code;
                    indices[written++] = first;
                    previous = code;
                    continue;
                }

                // A code may name an entry that exists, or the single entry about to be made. In
                // that second case its string is the previous string plus that string's own first
                // index.
                if (code > nextCode || (code == nextCode && nextCode >= maxCodes))
                    return;

                const int incoming = code;
                size_t depth = 0;

                if (code == nextCode)
                {
                    // This is the second case: the first index goes to the bottom of the stack,
                    // and the walk then spells out the previous code. That extra entry is why the
                    // stack holds maxCodes + 1 entries.
                    stack[depth++] = first;
                    code = previous;
                }

                // Every table entry's prefix is an earlier code, so this walk ends within maxCodes steps.
                while (code >= clearCode)
                {
                    stack[depth++] = suffix[(size_t) code];
                    code = prefix[(size_t) code];
                }

                first = suffix[(size_t) code];
                stack[depth++] = first;

                // Once the table holds 4096 entries, no more are added. Codes stay 12 bits wide
                // until a clear code arrives.
                if (nextCode < maxCodes)
                {
                    prefix[(size_t) nextCode] = (juce::uint16) previous;
                    suffix[(size_t) nextCode] = first;
                    ++nextCode;

                    // Codes widen by one bit when nextCode reaches the next power of two. For
                    // example, at 512 a 9-bit code becomes a 10-bit code.
                    if (nextCode == (1 << codeSize) && codeSize < 12)
                        ++codeSize;
                }

                previous = incoming;

                // The stack holds the string last index first, so popping it writes the string in
                // order. Writing stops once every pixel has its index.
                while (depth > 0 && written < indices.size())
                    indices[written++] = stack[--depth];
            }
        }

        // The row each decoded row lands in: interlaced frames hold every 8th row from 0, every 8th from 4,
        // every 4th from 2, then every 2nd from 1.
        std::vector<int> rowOrder (int height, bool interlaced)
        {
            std::vector<int> rows;
            rows.reserve ((size_t) height);

            if (! interlaced)
            {
                for (int y = 0; y < height; ++y)
                    rows.push_back (y);

                return rows;
            }

            // For height 5 this gives the rows 0, 4, 2, 1, 3.
            for (auto [start, step] : { std::pair { 0, 8 }, std::pair { 4, 8 }, std::pair { 2, 4 }, std::pair { 1, 2 } })
                for (int y = start; y < height; y += step)
                    rows.push_back (y);

            return rows;
        }
    }

    juce::Image decodeGif (const juce::uint8* data, size_t size, int maxSide)
    {
        ByteReader in (data, size);

        // The header is 13 bytes: a 6-byte signature (not checked), the screen width and height,
        // the flags, and 2 more bytes that are skipped.
        if (! in.has (13))
            return {};

        in.skip (6);
        const int screenWidth = in.littleEndianShort(), screenHeight = in.littleEndianShort();
        const int screenFlags = in.byte();
        in.skip (2);

        // The screen size is checked against maxSide as well as the frame size, so a GIF that
        // claims an oversized screen is refused early.
        if (screenWidth <= 0 || screenHeight <= 0 || screenWidth > maxSide || screenHeight > maxSide)
            return {};

        Palette palette;

        if ((screenFlags & 0x80) != 0)
        {
            auto global = readPalette (in, screenFlags);

            if (! global)
                return {};

            palette = std::move (*global);
        }

        int transparentIndex = -1;

        // Blocks are read until the first frame is found. The decoder returns from inside this
        // loop, so any later frames are never read.
        for (;;)
        {
            if (! in.has (1))
                return {};

            const auto introducer = in.byte();

            if (introducer == 0x21)
            {
                if (! in.has (1))
                    return {};

                const auto label = in.byte();
                std::vector<juce::uint8> content;

                // Only the graphic control extension's content is kept; every other extension is
                // skipped.
                if (! readSubBlocks (in, label == 0xf9 ? &content : nullptr))
                    return {};

                // Graphic control: flags, delay (2 bytes), transparent index.
                if (label == 0xf9 && content.size() >= 4)
                    transparentIndex = (content[0] & 1) != 0 ? content[3] : -1;

                continue;
            }

            if (introducer != 0x2c)
                return {};   // the trailer, or anything else, before any frame

            if (! in.has (9))
                return {};

            // The frame's left and top offsets are skipped. The frame is drawn at its own size,
            // not placed on the screen.
            in.skip (4);
            const int width = in.littleEndianShort(), height = in.littleEndianShort();
            const int frameFlags = in.byte();

            if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
                return {};

            if ((frameFlags & 0x80) != 0)
            {
                auto local = readPalette (in, frameFlags);

                if (! local)
                    return {};

                palette = std::move (*local);
            }

            if (palette.empty() || ! in.has (1))
                return {};

            const int minimumCodeSize = in.byte();

            // GIF minimum code sizes run from 2 to 8. This range keeps the clear code at 256 or
            // below, within the 4096-entry tables.
            if (minimumCodeSize < 2 || minimumCodeSize > 8)
                return {};

            // A frame whose data ends early shows what arrived, as most viewers do.
            std::vector<juce::uint8> codes;
            // The result is ignored on purpose, so that truncated data still decodes whatever
            // codes it holds.
            readSubBlocks (in, &codes);

            // Pixels that the codes never reach keep index 0. They get the palette's first colour,
            // unless index 0 is the transparent one.
            std::vector<juce::uint8> indices ((size_t) width * (size_t) height, 0);
            decompress (codes, minimumCodeSize, indices);

            juce::Image image (juce::Image::ARGB, width, height, true);
            const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);
            // rows[r] is the picture row that holds the r-th decoded row, so interlaced data lands
            // in its right place.
            const auto rows = rowOrder (height, (frameFlags & 0x40) != 0);

            for (size_t r = 0; r < rows.size(); ++r)
            {
                for (int x = 0; x < width; ++x)
                {
                    const int index = indices[r * (size_t) width + (size_t) x];
                    auto* pixel = reinterpret_cast<juce::PixelARGB*> (target.getPixelPointer (x, rows[r]));

                    // Indices beyond the palette stay transparent, like the transparent colour itself.
                    if (index != transparentIndex && (size_t) index < palette.size())
                        *pixel = palette[(size_t) index];
                    else
                        pixel->setARGB (0, 0, 0, 0);
                }
            }

            return image;
        }
    }
}
