#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ZelkAudio::PluginNotifications::PictureDecoders
{
    /** Decoders for pictures from outside. Each reads its format's header first and returns a null image, without
        taking any pixel memory, when a side is 0 or above maxSide; damaged data gives a null image too (or, for a
        GIF whose pixel data ends early, the pixels that arrived). The results are ARGB images. */
    juce::Image decodePng (const juce::uint8* data, size_t size, int maxSide);
    juce::Image decodeJpeg (const juce::uint8* data, size_t size, int maxSide);
    juce::Image decodeGif (const juce::uint8* data, size_t size, int maxSide);
}
