#include "NotificationFonts.h"

#include "ZelkFontData.h"

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        juce::Font makeFont (const char* data, int size)
        {
            // The faces travel with the plug-in, so the panel reads the same on machines without Roboto.
            return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size)).withHeight (14.0f);
        }
    }

    const juce::Font& robotoMediumFont()
    {
        static const juce::Font font = makeFont (ZelkFontData::Roboto_Medium_ttf, ZelkFontData::Roboto_Medium_ttfSize);
        return font;
    }

    const juce::Font& robotoRegularFont()
    {
        static const juce::Font font = makeFont (ZelkFontData::Roboto_Regular_ttf, ZelkFontData::Roboto_Regular_ttfSize);
        return font;
    }
}
