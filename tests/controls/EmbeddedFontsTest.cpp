/*
 * Checks the name and value font accessors. Each must return the same font object on every call,
 * 14 high, with its own kerning and a typeface that can measure text. withHeight must keep that
 * typeface and kerning, and the two accessors must use different typefaces.
 */
#include "controls/EmbeddedFonts.h"

#include <gtest/gtest.h>

TEST (EmbeddedFonts, EachAccessorHandsOutOneFontMadeFromItsEmbeddedFace)
{
    struct Case { const char* name; const juce::Font& (*get)(); float kerning; };
    const Case cases[] = { { "names", &ZelkAudio::getNameFont, -0.25f }, { "values", &ZelkAudio::getValueFont, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& font = c.get();
        EXPECT_EQ (&font, &c.get());
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.kerning);
        ASSERT_NE (font.getTypefacePtr(), nullptr);
        EXPECT_GT (font.getStringWidthFloat ("Warble 1/16"), 0.0f);

        const auto bigger = font.withHeight (30.0f);
        EXPECT_EQ (bigger.getTypefacePtr(), font.getTypefacePtr());
        EXPECT_FLOAT_EQ (bigger.getExtraKerningFactor(), c.kerning);
    }

    EXPECT_NE (ZelkAudio::getNameFont().getTypefaceName(), ZelkAudio::getValueFont().getTypefaceName());
}
