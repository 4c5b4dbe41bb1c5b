#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Loading the pictures and fonts the plug-in carries in its stores (BinaryData, ZelkLogoData, ZelkFontData): one
    way for each kind, so every caller gets the same caching and the same answer for a missing block. The data
    must be a block of a store, which lives as long as the process; it is remembered by its address. */
namespace EmbeddedArt
{
    /** A vector picture from an SVG block. Every block is parsed once per process and kept; each caller gets its
        own copy of the parsed drawing, which is far cheaper than parsing again at every opening of the editor.
        Null for missing or unreadable data. Message thread only, like every other use of drawables. */
    std::unique_ptr<juce::Drawable> drawable (const char* data, int size);

    /** A bitmap from a PNG block, decoded once and kept in JUCE's image cache. Invalid for missing or unreadable
        data. */
    juce::Image image (const void* data, int size);

    /** A font of the face in a TrueType block, at JUCE's default height; callers set their own height and
        spacing. JUCE's default font for missing data. */
    juce::Font font (const char* data, int size);
}
