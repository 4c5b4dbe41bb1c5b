/*
 * Loads the bar's SVG pictures from the binary resources and builds the shared name font. Whether
 * the resources exist is decided at compile time by the presence of BinaryData.h; without that
 * header, every icon comes back null.
 */
#include "PresetBarIcons.h"

#include "ZelkFontData.h"
#include "resources/EmbeddedArt.h"

#if __has_include(<BinaryData.h>)
 #include <BinaryData.h>
 #define HUSH_HAS_PRODUCT_STORE 1
#else
 #define HUSH_HAS_PRODUCT_STORE 0
#endif

namespace ZelkPresetMenu
{
    std::unique_ptr<juce::Drawable> createPresetBarIcon (const char* resourceName)
    {
       #if HUSH_HAS_PRODUCT_STORE
        int size = 0;

        // A missing resource, or one of zero size, yields a null drawable, and callers then draw
        // their fallback or nothing.
        if (const auto* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
            return EmbeddedArt::drawable (data, size);
       #else
        juce::ignoreUnused (resourceName);
       #endif

        return {};
    }

    const juce::Font& getPresetBarFont()
    {
        // Made once for every bar of the process; the face travels with the plug-in.
        static const juce::Font font =
            EmbeddedArt::font (ZelkFontData::Manrope_Medium_ttf, ZelkFontData::Manrope_Medium_ttfSize);
        return font;
    }
}
