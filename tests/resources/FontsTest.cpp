// The embedded fonts: each loads from memory with its own family, and the name face suits the way the
// editor sets it.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ZelkFontData.h"

namespace
{
struct FontCase
{
    const char* data;
    int size;
    const char* family;
    const char* style;
};

const FontCase fonts[] = {
    { ZelkFontData::Roboto_Regular_ttf, ZelkFontData::Roboto_Regular_ttfSize, "Roboto", "Regular" },
    { ZelkFontData::Roboto_Medium_ttf, ZelkFontData::Roboto_Medium_ttfSize, "Roboto", "Medium" },
    { ZelkFontData::Manrope_Medium_ttf, ZelkFontData::Manrope_Medium_ttfSize, "Manrope", "Medium" },
    { ZelkFontData::HushLabel_Regular_ttf, ZelkFontData::HushLabel_Regular_ttfSize, "Hush Label", "Regular" },
    { ZelkFontData::IBM3270_Regular_ttf, ZelkFontData::IBM3270_Regular_ttfSize, "IBM 3270", "Regular" },
};

juce::Font fontFrom (const FontCase& f)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (f.data, (size_t) f.size));
}
} // namespace

TEST (EmbeddedFonts, EachLoadsFromMemoryWithItsFamilyAndDrawsText)
{
    for (const auto& f : fonts)
    {
        auto typeface = juce::Typeface::createSystemTypefaceFor (f.data, (size_t) f.size);
        ASSERT_NE (typeface, nullptr) << f.family;
        EXPECT_EQ (typeface->getName(), juce::String (f.family));
        EXPECT_EQ (typeface->getStyle(), juce::String (f.style)) << f.family;

        juce::Font font (typeface);
        EXPECT_GT (font.withHeight (14.0f).getStringWidthFloat ("Sway 1/16D 100%"), 20.0f) << f.family;

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font.withHeight (40.0f), "AW0", 0.0f, 40.0f);
        juce::Path outlines;
        glyphs.createPath (outlines);
        EXPECT_GT (outlines.getBounds().getWidth(), 40.0f) << f.family << " has no outlines";
    }
}

// The editor sets the control names with an extra kerning of -0.25 times the height; the letters must still
// stand apart then, as on a strip of embossed label tape.
TEST (EmbeddedFonts, NameFaceKeepsItsLettersApartUnderTheEditorsKerning)
{
    const auto font = fontFrom (fonts[3]).withHeight (14.0f).withExtraKerningFactor (-0.25f);
    for (auto text : { "INSTABILITY", "WARBLE WIDTH", "TIME SYNC", "Pristine", "Wonky", "Saturate", "Volume" })
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 20.0f);
        float previousRight = -1.0e6f;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            if (glyphs.getGlyph (i).isWhitespace())
                continue;
            juce::Path p;
            glyphs.getGlyph (i).createPath (p);
            auto b = p.getBounds();
            EXPECT_GT (b.getX(), previousRight + 0.5f) << text << ", letter " << i;
            previousRight = b.getRight();
        }
        EXPECT_LT (font.getStringWidthFloat (text), 14.0f * 0.7f * (float) juce::String (text).length()) << text;
    }
}

// The value face is a monospace: every digit takes the same room, so changing values do not jitter.
TEST (EmbeddedFonts, ValueFaceHasEvenDigits)
{
    const auto font = fontFrom (fonts[4]).withHeight (14.0f);
    const auto w = font.getStringWidthFloat ("0");
    for (auto digit : { "1", "2", "4", "7", "8", "/", ".", "-", "T", "D" })
        EXPECT_FLOAT_EQ (font.getStringWidthFloat (digit), w) << digit;
}
