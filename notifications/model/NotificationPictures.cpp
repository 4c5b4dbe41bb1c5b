/*
 * Decodes notification pictures and keeps them for the rows. The picture's first bytes pick its
 * decoder, which refuses anything wider or taller than maxPictureSide, and fitPicture then shrinks
 * the result to maxShownPictureSide. NotificationPictures caches each picture by the
 * notification's id together with its base64 text, stops decoding once its byte budget could be
 * passed, and keepOnly drops entries that no listed notification matches. keptBytes tracks the
 * pixel bytes of the entries held, so adding and erasing must both update it.
 */
#include "NotificationPictures.h"

#include "notifications/model/PictureDecoders.h"

#include <algorithm>
#include <unordered_map>

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        juce::Image decodeFullPicture (const void* data, size_t size)
        {
            const auto* bytes = static_cast<const juce::uint8*> (data);

            // Five bytes at least, so the three-byte JPEG check below never reads past the data.
            if (bytes == nullptr || size < 5)
                return {};

            if (size >= 8 && std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8) == 0)
                return PictureDecoders::decodePng (bytes, size, maxPictureSide);

            if (bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
                return PictureDecoders::decodeJpeg (bytes, size, maxPictureSide);

            if (size >= 6 && (std::memcmp (bytes, "GIF87a", 6) == 0 || std::memcmp (bytes, "GIF89a", 6) == 0))
                return PictureDecoders::decodeGif (bytes, size, maxPictureSide);

            return {};
        }
    }

    juce::Image fitPicture (const juce::Image& picture, int side)
    {
        const int width = picture.getWidth(), height = picture.getHeight();

        if (! picture.isValid() || side <= 0 || (width <= side && height <= side))
            return picture;

        // Example: 1024 x 512 into side 128 gives scale 0.125 and a result of 128 x 64.
        const double scale = (double) side / (double) juce::jmax (width, height);
        // The limits keep a very thin picture at least one pixel wide or tall; 1024 x 1 gives a
        // height of 1, not 0.
        const int newWidth = juce::jlimit (1, side, juce::roundToInt (width * scale));
        const int newHeight = juce::jlimit (1, side, juce::roundToInt (height * scale));

        // Converted so that every pixel pointer below really points at a PixelARGB.
        const auto source = picture.convertedToFormat (juce::Image::ARGB);
        juce::Image result (juce::Image::ARGB, newWidth, newHeight, false);
        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

        // A box filter over premultiplied pixels: every source pixel counts once, in the one new pixel whose
        // span its position falls in.
        for (int y = 0; y < newHeight; ++y)
        {
            const int y0 = (int) ((juce::int64) y * height / newHeight);
            // Row spans tile the source exactly. With 512 rows into 64, row y covers source rows
            // 8y to 8y + 7. The jmax keeps at least one row when the source is shorter than the
            // target.
            const int y1 = juce::jmax (y0 + 1, (int) ((juce::int64) (y + 1) * height / newHeight));

            for (int x = 0; x < newWidth; ++x)
            {
                const int x0 = (int) ((juce::int64) x * width / newWidth);
                const int x1 = juce::jmax (x0 + 1, (int) ((juce::int64) (x + 1) * width / newWidth));
                juce::uint64 sum[4] = {};

                for (int sy = y0; sy < y1; ++sy)
                {
                    for (int sx = x0; sx < x1; ++sx)
                    {
                        const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (sx, sy));
                        sum[0] += p->getAlpha();
                        sum[1] += p->getRed();
                        sum[2] += p->getGreen();
                        sum[3] += p->getBlue();
                    }
                }

                const auto count = (juce::uint64) (x1 - x0) * (juce::uint64) (y1 - y0);
                // Adding half the count rounds each mean to the nearest value instead of down.
                auto mean = [&] (int i) { return (juce::uint8) ((sum[i] + count / 2) / count); };
                auto* target = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
                target->setARGB (mean (0), mean (1), mean (2), mean (3));
            }
        }

        return result;
    }

    juce::Image decodeNotificationPicture (const void* data, size_t size)
    {
        return fitPicture (decodeFullPicture (data, size), maxShownPictureSide);
    }

    juce::Image readNotificationPicture (const juce::String& base64)
    {
        if (base64.isEmpty() || base64.length() > maxPictureBase64Length)
            return {};

        juce::MemoryOutputStream bytes;

        if (! juce::Base64::convertFromBase64 (bytes, base64))
            return {};

        return decodeNotificationPicture (bytes.getData(), bytes.getDataSize());
    }

    bool NotificationPictures::matches (const Entry& entry, const Notification& n)
    {
        // The text is compared too, so a notification whose picture the service changed is decoded afresh.
        const auto base64 = n.get ("imageBase64");
        // When both texts share one buffer, comparing pointers spares a long text comparison.
        return entry.id == n.get ("id")
               && (entry.base64.getCharPointer() == base64.getCharPointer() || entry.base64 == base64);
    }

    juce::Image NotificationPictures::pictureFor (const Notification& n)
    {
        const auto base64 = n.get ("imageBase64");

        if (base64.isEmpty())
            return {};

        for (auto& entry : entries)
            if (matches (entry, n))
                return entry.picture;

        // Decoding is skipped, not just its result dropped, once a picture of the largest kept size would not fit.
        const auto largest = (size_t) maxShownPictureSide * (size_t) maxShownPictureSide * 4;

        // The budget test assumes the largest kept size, so the bytes held never pass the budget,
        // whatever the picture decodes to.
        if (keptBytes + largest > budget)
            return {};

        ++decodeCount;
        // The entry is stored even when decoding fails, with a null picture that costs no bytes,
        // so a broken picture is decoded once and not on every call.
        entries.push_back ({ n.get ("id"), base64, readNotificationPicture (base64) });
        keptBytes += bytesOf (entries.back().picture);
        return entries.back().picture;
    }

    size_t NotificationPictures::bytesOf (const juce::Image& picture)
    {
        return picture.isValid() ? (size_t) picture.getWidth() * (size_t) picture.getHeight() * 4 : 0;
    }

    void NotificationPictures::keepOnly (const juce::Array<Notification>& listed)
    {
        // One id may appear on several notifications, each perhaps with its own text, so every one
        // is checked.
        std::unordered_map<juce::String, std::vector<const Notification*>> byId;
        for (auto& n : listed)
            byId[n.get ("id")].push_back (&n);

        // Matched entries keep their order at the front, and the ones to drop gather after end.
        const auto end = std::stable_partition (entries.begin(), entries.end(), [&] (const Entry& entry)
        {
            const auto found = byId.find (entry.id);
            return found != byId.end()
                   && std::any_of (found->second.begin(), found->second.end(),
                                   [&] (const Notification* n) { return matches (entry, *n); });
        });

        // Their bytes are subtracted before erasing, while the pictures are still there to
        // measure.
        for (auto it = end; it != entries.end(); ++it)
            keptBytes -= bytesOf (it->picture);

        entries.erase (end, entries.end());
    }
}
