#include "EmbeddedFonts.h"

#include "ZelkFontData.h"
#include "resources/EmbeddedArt.h"

namespace ZelkAudio
{
    namespace
    {
        // The faces travel with the plug-in, so the panel looks the same on machines that have neither installed.
        juce::Font makeFont (const char* data, int size, float extraKerning)
        {
            return EmbeddedArt::font (data, size).withExtraKerningFactor (extraKerning);
        }
    }

    const juce::Font& getNameFont()
    {
        static const juce::Font font = makeFont (ZelkFontData::HushLabel_Regular_ttf, ZelkFontData::HushLabel_Regular_ttfSize, -0.25f);
        return font;
    }

    const juce::Font& getValueFont()
    {
        static const juce::Font font = makeFont (ZelkFontData::IBM3270_Regular_ttf, ZelkFontData::IBM3270_Regular_ttfSize, 0.0f);
        return font;
    }
}
