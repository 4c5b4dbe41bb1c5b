// Pictures from the service: which decode and which fall back to the default picture (size bombs among them), and
// that each picture is decoded once however often the list is rebuilt.

#include "NotificationViewSupport.h"

#include "notifications/model/NotificationPictures.h"

#include <zlib.h>

using namespace NotificationViewSupport;

using NotificationPictureRows = NotificationViewFixture;
using namespace ZelkAudio::PluginNotifications;

namespace
{
    juce::String base64Of (const juce::MemoryBlock& bytes)
    {
        return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
    }

    juce::Image gradient (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 255 / juce::jmax (1, width - 1)),
                                                      (juce::uint8) (y * 255 / juce::jmax (1, height - 1)), 200));
        return image;
    }

    juce::MemoryBlock encoded (juce::ImageFileFormat& format, const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        format.writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    void appendBigEndian (juce::MemoryBlock& block, juce::uint32 value)
    {
        const juce::uint8 bytes[] = { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16), (juce::uint8) (value >> 8),
                                      (juce::uint8) value };
        block.append (bytes, 4);
    }

    void appendPngChunk (juce::MemoryBlock& png, const char* type, const juce::MemoryBlock& content)
    {
        appendBigEndian (png, (juce::uint32) content.getSize());
        juce::MemoryBlock typed (type, 4);
        typed.append (content.getData(), content.getSize());
        png.append (typed.getData(), typed.getSize());
        appendBigEndian (png, (juce::uint32) crc32 (0, static_cast<const Bytef*> (typed.getData()), (uInt) typed.getSize()));
    }

    // A well-formed PNG whose header claims the given size: a few kilobytes of zero rows, so a decoder that trusts
    // the header takes width x height x 4 bytes first.
    juce::MemoryBlock pngClaiming (juce::uint32 width, juce::uint32 height)
    {
        juce::MemoryBlock png ("\x89PNG\r\n\x1a\n", 8);
        juce::MemoryBlock header;
        appendBigEndian (header, width);
        appendBigEndian (header, height);
        const juce::uint8 rest[] = { 8, 6, 0, 0, 0 };   // 8-bit RGBA
        header.append (rest, sizeof (rest));
        appendPngChunk (png, "IHDR", header);

        juce::MemoryBlock zeros (200000, true), packed ((size_t) compressBound (200000));
        uLongf packedSize = (uLongf) packed.getSize();
        compress (static_cast<Bytef*> (packed.getData()), &packedSize, static_cast<const Bytef*> (zeros.getData()), 200000);
        packed.setSize ((size_t) packedSize);
        appendPngChunk (png, "IDAT", packed);
        appendPngChunk (png, "IEND", {});
        return png;
    }

    // A JPEG of ours with the frame header's size replaced.
    juce::MemoryBlock jpegClaiming (int width, int height)
    {
        juce::JPEGImageFormat jpeg;
        auto bytes = encoded (jpeg, gradient (16, 16));
        auto* data = static_cast<juce::uint8*> (bytes.getData());

        for (size_t i = 2; i + 9 < bytes.getSize(); ++i)
            if (data[i] == 0xff && data[i + 1] == 0xc0)
            {
                data[i + 5] = (juce::uint8) (height >> 8), data[i + 6] = (juce::uint8) height;
                data[i + 7] = (juce::uint8) (width >> 8), data[i + 8] = (juce::uint8) width;
                return bytes;
            }

        ADD_FAILURE() << "no frame header";
        return bytes;
    }

    const juce::Colour gifPalette[] = { juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff),
                                        juce::Colour (0xffffffff) };

    // A GIF with a four-colour palette whose row y has colour y % 4. Its codes are 3 bits throughout: a clear code
    // after every second pixel keeps the table from growing.
    juce::MemoryBlock gifOfStripes (int width, int height, bool interlaced, int frameWidth = -1, int frameHeight = -1)
    {
        frameWidth = frameWidth < 0 ? width : frameWidth;
        frameHeight = frameHeight < 0 ? height : frameHeight;

        juce::MemoryOutputStream out;
        out.write ("GIF89a", 6);
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        out.writeByte ((char) 0x81);   // global palette of 4 entries
        out.writeByte (0);
        out.writeByte (0);
        for (auto c : gifPalette)
            out.writeByte ((char) c.getRed()), out.writeByte ((char) c.getGreen()), out.writeByte ((char) c.getBlue());

        out.writeByte (0x2c);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort ((short) frameWidth);
        out.writeShort ((short) frameHeight);
        out.writeByte (interlaced ? 0x40 : 0);
        out.writeByte (2);

        std::vector<int> rows;
        for (auto [start, step] : interlaced ? std::vector<std::pair<int, int>> { { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } }
                                             : std::vector<std::pair<int, int>> { { 0, 1 } })
            for (int y = start; y < frameHeight; y += step)
                rows.push_back (y);

        std::vector<int> codes { 4 };
        int sinceClear = 0;
        for (int y : rows)
            for (int x = 0; x < frameWidth; ++x)
            {
                codes.push_back (y % 4);
                if (++sinceClear == 2)
                    codes.push_back (4), sinceClear = 0;
            }
        codes.push_back (5);

        std::vector<juce::uint8> packed ((codes.size() * 3 + 7) / 8, 0);
        for (size_t i = 0; i < codes.size(); ++i)
            for (int bit = 0; bit < 3; ++bit)
                if ((codes[i] >> bit) & 1)
                    packed[(i * 3 + (size_t) bit) / 8] |= (juce::uint8) (1 << ((i * 3 + (size_t) bit) % 8));

        for (size_t i = 0; i < packed.size(); i += 255)
        {
            const auto n = std::min<size_t> (255, packed.size() - i);
            out.writeByte ((char) n);
            out.write (packed.data() + i, n);
        }

        out.writeByte (0);
        out.writeByte (0x3b);
        return out.getMemoryBlock();
    }

    // 16 x 8, colour (x + y) % 16 of a 16-colour palette, compressed by a common encoder (its codes grow to 5 bits).
    const char* const compressedGif =
        "R0lGODdhEAAIAIMAAAD/ABDvJSDfSjDPb0C/lFCvuWCf3nCPA4B/KJBvTaBfcrBPl8A/vNAv4eAfBvAPKywAAAAAEAAIAAAIRwABBBAwgEABA"
        "wcQJFCwgEEDBw8GFjyYcGHDhw8AEDSIUCFDhxAFTuxoEWTGgRwrfsQokCBFjxdDSiRAcqXMjQVUxjyJ00BAADs=";

    juce::MemoryBlock truncated (juce::MemoryBlock bytes, size_t size)
    {
        bytes.setSize (size);
        return bytes;
    }

    juce::MemoryBlock withByteFlipped (juce::MemoryBlock bytes, size_t index)
    {
        static_cast<juce::uint8*> (bytes.getData())[index] ^= 0x5a;
        return bytes;
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() == b.getAlpha();
    }
}

TEST (NotificationPicture, ReadablePicturesDecodeAndEverythingElseFallsBack)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    const auto pngPicture = encoded (png, gradient (40, 30));

    // A valid PNG padded past the text cap with an ancillary chunk.
    auto oversized = pngClaiming (8, 8);
    {
        auto big = encoded (png, gradient (8, 8));
        big.setSize (big.getSize() - 12);   // IEND off
        appendPngChunk (big, "zzZz", juce::MemoryBlock ((size_t) maxPictureBase64Length, true));
        appendPngChunk (big, "IEND", {});
        oversized = big;
    }

    constexpr int kept = maxShownPictureSide;
    const struct { const char* what; juce::String base64; int width, height; } cases[] = {
        { "nothing", "", 0, 0 },
        { "not Base64", "!!! no picture here !!!", 0, 0 },
        { "a 4-byte payload", base64Of (juce::MemoryBlock ("\x89PNG", 4)), 0, 0 },
        { "no picture format", base64Of (juce::MemoryBlock ("<svg></svg>", 11)), 0, 0 },
        { "a 1 x 1 PNG", base64Of (encoded (png, gradient (1, 1))), 1, 1 },
        { "a PNG", base64Of (pngPicture), 40, 30 },
        { "a JPEG", base64Of (encoded (jpeg, gradient (40, 30))), 40, 30 },
        { "a GIF", compressedGif, 16, 8 },
        { "an interlaced GIF", base64Of (gifOfStripes (3, 11, true)), 3, 11 },
        { "a PNG 1024 wide, scaled down", base64Of (encoded (png, gradient (1024, 2))), kept, 1 },
        { "a PNG 1024 square, scaled down", base64Of (encoded (png, gradient (1024, 1024))), kept, kept },
        { "a JPEG 600 x 300, scaled down", base64Of (encoded (jpeg, gradient (600, 300))), kept,
          juce::roundToInt (300.0 * kept / 600.0) },
        { "a PNG as large as kept", base64Of (encoded (png, gradient (kept, 100))), kept, 100 },
        { "a PNG 1025 wide", base64Of (encoded (png, gradient (1025, 2))), 0, 0 },
        { "4 KB claiming 1,000,000 x 1,000,000", base64Of (pngClaiming (1000000, 1000000)), 0, 0 },
        { "a PNG claiming 8000 x 8000", base64Of (pngClaiming (8000, 8000)), 0, 0 },
        { "a PNG claiming 0 x 5", base64Of (pngClaiming (0, 5)), 0, 0 },
        { "a JPEG claiming 8000 x 8000", base64Of (jpegClaiming (8000, 8000)), 0, 0 },
        { "a JPEG claiming 2000 x 10", base64Of (jpegClaiming (2000, 10)), 0, 0 },
        { "a GIF screen of 65535 x 65535", base64Of (gifOfStripes (65535, 65535, false, 4, 4)), 0, 0 },
        { "a GIF frame of 2000 x 2000", base64Of (gifOfStripes (10, 10, false, 2000, 2000)), 0, 0 },
        { "a truncated PNG", base64Of (truncated (pngPicture, pngPicture.getSize() / 2)), 0, 0 },
        { "a PNG with a damaged header", base64Of (withByteFlipped (pngPicture, 20)), 0, 0 },
        { "a truncated JPEG header", base64Of (truncated (encoded (jpeg, gradient (40, 30)), 40)), 0, 0 },
        { "a GIF without frames", base64Of (juce::MemoryBlock ("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)), 0, 0 },
        { "text beyond the cap", base64Of (oversized), 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto picture = readNotificationPicture (c.base64);
        EXPECT_EQ (picture.isValid(), c.width > 0);
        EXPECT_EQ (picture.getWidth(), c.width);
        EXPECT_EQ (picture.getHeight(), c.height);
    }
}

TEST (NotificationPicture, DecodedPixelsAreThePicturesOwn)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    const auto source = gradient (40, 30);

    const auto fromPng = readNotificationPicture (base64Of (encoded (png, source)));
    const auto fromJpeg = readNotificationPicture (base64Of (encoded (jpeg, source)));
    ASSERT_TRUE (fromPng.isValid() && fromJpeg.isValid());

    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 39, 0 }, std::pair { 0, 29 }, std::pair { 20, 15 } })
    {
        SCOPED_TRACE (juce::String (x) + ", " + juce::String (y));
        EXPECT_EQ (fromPng.getPixelAt (x, y), source.getPixelAt (x, y));
        EXPECT_TRUE (near (fromJpeg.getPixelAt (x, y), source.getPixelAt (x, y), 24));
    }

    // The common encoder's GIF: colour index (x + y) % 16, red 16 i, green 255 - 16 i, blue 37 i mod 256.
    const auto gif = readNotificationPicture (compressedGif);
    ASSERT_TRUE (gif.isValid());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const int i = (x + y) % 16;
            ASSERT_EQ (gif.getPixelAt (x, y), juce::Colour ((juce::uint8) (16 * i), (juce::uint8) (255 - 16 * i),
                                                            (juce::uint8) ((37 * i) % 256)))
                << x << ", " << y;
        }

    // Interlaced rows land where they belong.
    for (bool interlaced : { false, true })
    {
        const auto stripes = readNotificationPicture (base64Of (gifOfStripes (3, 11, interlaced)));
        ASSERT_TRUE (stripes.isValid());
        for (int y = 0; y < 11; ++y)
            EXPECT_EQ (stripes.getPixelAt (1, y), gifPalette[y % 4]) << "row " << y << (interlaced ? " interlaced" : "");
    }
}

TEST (NotificationPicture, ScalingDownAveragesThePixelsEachNewOneCovers)
{
    // Halves of two colours, a one-pixel grid of black and white, and half-transparent red.
    juce::Image halves (juce::Image::ARGB, 512, 256, true), grid (juce::Image::ARGB, 256, 256, true),
                seeThrough (juce::Image::ARGB, 300, 300, true);
    halves.clear ({ 0, 0, 256, 256 }, juce::Colours::red);
    halves.clear ({ 256, 0, 256, 256 }, juce::Colours::blue);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            grid.setPixelAt (x, y, (x + y) % 2 == 0 ? juce::Colours::white : juce::Colours::black);
    seeThrough.clear (seeThrough.getBounds(), juce::Colours::red.withAlpha ((juce::uint8) 128));

    const auto fittedHalves = fitPicture (halves, 128);
    ASSERT_EQ (fittedHalves.getBounds(), juce::Rectangle<int> (0, 0, 128, 64));
    EXPECT_EQ (fittedHalves.getPixelAt (10, 30), juce::Colours::red);
    EXPECT_EQ (fittedHalves.getPixelAt (63, 30), juce::Colours::red);
    EXPECT_EQ (fittedHalves.getPixelAt (64, 30), juce::Colours::blue);

    const auto fittedGrid = fitPicture (grid, 128);
    EXPECT_TRUE (near (fittedGrid.getPixelAt (77, 11), juce::Colour (128, 128, 128), 1));

    const auto fittedSeeThrough = fitPicture (seeThrough, 128);
    EXPECT_TRUE (near (fittedSeeThrough.getPixelAt (50, 50), seeThrough.getPixelAt (50, 50), 2));

    // Pictures that fit are kept as they are.
    EXPECT_EQ (fitPicture (grid, 256).getPixelData(), grid.getPixelData());
}

TEST (NotificationPicture, PicturesPastTheBudgetAreNotDecodedUntilRoomIsMade)
{
    juce::PNGImageFormat png;
    juce::Array<Notification> listed;
    for (int i = 0; i < 4; ++i)
    {
        // Large when decoded, a few kilobytes as PNG.
        juce::Image plain (juce::Image::ARGB, 1000 + i, 1000, false);
        plain.clear (plain.getBounds(), juce::Colours::teal);
        listed.add (makeNotification ("{\"id\":\"n" + juce::String (i) + "\",\"imageBase64\":\""
                                      + base64Of (encoded (png, plain)) + "\"}"));
    }

    const size_t largestKept = (size_t) maxShownPictureSide * (size_t) maxShownPictureSide * 4;
    NotificationPictures pictures (3 * largestKept);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (pictures.pictureFor (listed[i]).getWidth(), maxShownPictureSide) << i;

    EXPECT_FALSE (pictures.pictureFor (listed[3]).isValid());
    EXPECT_EQ (pictures.getDecodeCount(), 3);
    EXPECT_LE (pictures.getKeptBytes(), 3 * largestKept);

    // The first leaves the list: its room goes to the fourth.
    pictures.keepOnly ({ listed[1], listed[2], listed[3] });
    EXPECT_TRUE (pictures.pictureFor (listed[3]).isValid());
    EXPECT_TRUE (pictures.pictureFor (listed[1]).isValid());
    EXPECT_EQ (pictures.getDecodeCount(), 4);
    EXPECT_LE (pictures.getKeptBytes(), 3 * largestKept);
}

// JUCE's own loaders crash on such pictures: a PNG cut in half (its libpng error handler returns into a finished
// frame) and JPEGs with a few damaged bytes (its libjpeg error handler returns into the library).
TEST (NotificationPicture, DamagedPicturesNeverCrashTheReader)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    juce::MemoryOutputStream gif;
    juce::Base64::convertFromBase64 (gif, compressedGif);

    const juce::MemoryBlock sources[] = { encoded (png, gradient (40, 30)), encoded (jpeg, gradient (40, 30)),
                                          gif.getMemoryBlock(), gifOfStripes (7, 9, true) };
    juce::Random random (17);
    int decoded = 0;

    for (const auto& source : sources)
    {
        for (int trial = 0; trial < 400; ++trial)
        {
            auto damaged = trial % 4 == 0 ? truncated (source, (size_t) random.nextInt ((int) source.getSize()))
                                          : source;

            for (int k = trial % 4; k > 0; --k)
                static_cast<juce::uint8*> (damaged.getData())[random.nextInt ((int) damaged.getSize())]
                    = (juce::uint8) random.nextInt (256);

            const auto picture = decodeNotificationPicture (damaged.getData(), damaged.getSize());
            ASSERT_LE (picture.getWidth(), maxPictureSide);
            ASSERT_LE (picture.getHeight(), maxPictureSide);
            decoded += picture.isValid() ? 1 : 0;
        }
    }

    EXPECT_GT (decoded, 0);   // some damage is harmless, and such pictures still show
}

// Every flag change rebuilds all rows; Clear All over n rows rebuilds them n times. The pictures must not be
// decoded again each time.
TEST_F (NotificationPictureRows, EachPictureIsDecodedOnceWhateverTheRebuilds)
{
    juce::PNGImageFormat png;
    const auto picture = base64Of (encoded (png, gradient (64, 64)));

    list ({ notificationJson ({ { "id", "a" }, { "imageBase64", picture } }),
            notificationJson ({ { "id", "b" }, { "imageBase64", base64Of (pngClaiming (1000000, 1000000)) } }),
            notificationJson ({ { "id", "c" } }),
            notificationJson ({ { "id", "d" }, { "imageBase64", "QUJD" } }) });   // Base64, but no picture

    EXPECT_TRUE (row (0).getPicture().isValid());
    EXPECT_FALSE (row (1).getPicture().isValid());   // shown with the default picture
    EXPECT_FALSE (row (2).getPicture().isValid());
    EXPECT_FALSE (row (3).getPicture().isValid());
    EXPECT_EQ (holder().getPictureDecodeCount(), 3);

    press (row (0));
    press (row (3));
    click (row (2).getDismissButton());
    ASSERT_TRUE (runUntil ([&] { return holder().getNumRows() == 3; }));
    EXPECT_TRUE (row (0).getPicture().isValid());
    EXPECT_EQ (holder().getPictureDecodeCount(), 3);

    click (panel.getClearAllButton());
    ASSERT_TRUE (runUntil ([&] { return holder().getNumRows() == 0; }));
    EXPECT_EQ (holder().getPictureDecodeCount(), 3);

    // A notification whose picture changed is decoded afresh.
    list ({ notificationJson ({ { "id", "e" }, { "imageBase64", picture } }) });
    manager.handleAnswer (true, "[" + notificationJson ({ { "id", "e" }, { "imageBase64", base64Of (encoded (png, gradient (8, 8))) } }) + "]");
    ASSERT_TRUE (runUntil ([&] { return holder().getNumRows() == 1 && row (0).getPicture().getWidth() == 8; }));
    EXPECT_EQ (holder().getPictureDecodeCount(), 5);

    juce::Image target (juce::Image::ARGB, 850, 500, true);
    juce::Graphics g (target);
    panel.paintEntireComponent (g, true);
}
