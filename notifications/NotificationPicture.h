#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ZelkAudio::PluginNotifications
{
    /** The longest "imageBase64" text a row decodes (about 384 KB of picture). */
    constexpr int maxPictureBase64Length = 512 * 1024;
    /** The widest and tallest picture a row decodes. A row shows it at about 50 px, so this is plenty. */
    constexpr int maxPictureSide = 1024;

    /** The picture a notification carries, decoded from its "imageBase64" text: a PNG, JPEG or GIF (its first
        frame). The bytes come from the web service, so the text's length is capped, every format's own header is
        read and a size beyond maxPictureSide on either side is refused before any pixel memory is taken, and the
        decoders report damage instead of crashing. Returns a null image for anything that is not such a picture;
        the row then shows its default picture. */
    juce::Image readNotificationPicture (const juce::String& base64);

    /** The same for the decoded bytes. */
    juce::Image decodeNotificationPicture (const void* data, size_t size);
}
