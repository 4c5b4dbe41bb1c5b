/*
 * Turns a notification's base64 picture text into an image. The text length is checked before
 * decoding, then the leading bytes pick the PNG, JPEG or GIF decoder, each bounded by
 * maxPictureSide.
 */
#include "NotificationPicture.h"

#include "notifications/PictureDecoders.h"

namespace ZelkAudio::PluginNotifications
{
    juce::Image decodeNotificationPicture (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);

        // Fewer than five bytes are refused outright, which also keeps the three-byte JPEG check
        // below within the data.
        if (bytes == nullptr || size < 5)
            return {};

        if (size >= 8 && std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8) == 0)
            return PictureDecoders::decodePng (bytes, size, maxPictureSide);

        if (bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
            return PictureDecoders::decodeJpeg (bytes, size, maxPictureSide);

        if (size >= 6 && (std::memcmp (bytes, "GIF87a", 6) == 0 || std::memcmp (bytes, "GIF89a", 6) == 0))
            return PictureDecoders::decodeGif (bytes, size, maxPictureSide);

        // Any other signature gives a null image.
        return {};
    }

    juce::Image readNotificationPicture (const juce::String& base64)
    {
        // Text longer than maxPictureBase64Length is refused before any bytes are decoded.
        if (base64.isEmpty() || base64.length() > maxPictureBase64Length)
            return {};

        juce::MemoryOutputStream bytes;

        if (! juce::Base64::convertFromBase64 (bytes, base64))
            return {};

        return decodeNotificationPicture (bytes.getData(), bytes.getDataSize());
    }
}
