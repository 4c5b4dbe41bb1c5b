#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ZelkAudio::PluginNotifications
{
    /** The longest "imageBase64" text a row decodes (about 384 KB of picture). */
    constexpr int maxPictureBase64Length = 512 * 1024;
    /** The widest and tallest picture a row decodes. */
    constexpr int maxPictureSide = 1024;
    /** The widest and tallest picture kept: a row shows its picture at 0.31 of the row's height, 47 px in the
        editor at 100 % and about 128 px in the largest window (400 %). A larger picture is scaled down to this
        as it is decoded, so each one kept takes at most 64 KB. */
    constexpr int maxShownPictureSide = 128;

    /** The picture a notification carries, decoded from its "imageBase64" text: a PNG, JPEG or GIF (its first
        frame). The bytes come from the web service, so the text's length is capped, every format's own header is
        read and a size beyond maxPictureSide on either side is refused before any pixel memory is taken, and the
        decoders report damage instead of crashing. A picture larger than maxShownPictureSide comes back scaled
        down to fit it. Returns a null image for anything that is not such a picture; the row then shows its
        default picture. */
    juce::Image readNotificationPicture (const juce::String& base64);

    /** The same for the decoded bytes. */
    juce::Image decodeNotificationPicture (const void* data, size_t size);

    /** picture scaled down, each new pixel the mean of the pixels it covers, to fit within side x side; a picture
        that fits already is returned as it is. */
    juce::Image fitPicture (const juce::Image& picture, int side);
}
