// The artwork: bitmap sizes, vector art that JUCE draws, and pictures of one control that line up.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "ZelkLogoData.h"

#include <cmath>

namespace
{
// Pointer and byte count of one product resource as the store's lookup hands them back; data stays
// null if the identifier is not in the store.
struct Blob
{
    const char* data = nullptr;
    int size = 0;
};

// Looks the identifier up in the product store, which fills b.size through the reference it is
// given.
Blob product (const juce::String& id)
{
    Blob b;
    b.data = BinaryData::getNamedResource (id.toRawUTF8(), b.size);
    return b;
}

// Walks the store's whole identifier list in list order and keeps the ones with this ending; the
// tests use it both to count the bitmaps and vector art and to iterate over them.
juce::StringArray productIdentifiersEndingWith (const char* suffix)
{
    juce::StringArray ids;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (juce::String (BinaryData::namedResourceList[i]).endsWith (suffix))
            ids.add (BinaryData::namedResourceList[i]);
    return ids;
}

// Returns null for an identifier the store lacks, so callers assert non-null before using the
// result; otherwise JUCE chooses the decoder from the bytes themselves.
std::unique_ptr<juce::Drawable> drawable (const juce::String& id)
{
    auto b = product (id);
    return b.data == nullptr ? nullptr : juce::Drawable::createFromImageData (b.data, (size_t) b.size);
}

// Counts pixels whose alpha is above 8 of 255, so nearly clear edge pixels left by antialiasing do
// not count; a fully opaque 1628 by 662 image gives 1077736.
int visiblePixels (const juce::Image& img)
{
    int n = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            n += img.getPixelAt (x, y).getAlpha() > 8 ? 1 : 0;
    return n;
}
} // namespace

TEST (Artwork, BitmapsHaveTheirPixelSizes)
{
    struct Case { const char* id; int w, h; };
    // The table must name every bitmap in the store, because the count check below compares it
    // with all "_png" identifiers, so a new bitmap without a case fails.
    const Case cases[] = {
        { "BG_png", 1628, 662 },          { "Display_BG_png", 456, 272 },        { "Display_Shine_png", 456, 272 },
        { "Numberbox_dB_png", 97, 33 },   { "NumberBox_LoHiCut_png", 89, 35 },   { "NumberBox_small_png", 59, 33 },
        { "NumberBox_TimeSync_png", 97, 35 }, { "ToneControl_BG_png", 1045, 235 }, { "ZelkIcon512_png", 512, 512 },
        { "ZelkIcon1024_png", 1024, 1024 },
    };
    EXPECT_EQ (productIdentifiersEndingWith ("_png").size(), (int) std::size (cases));
    for (const auto& c : cases)
    {
        auto b = product (c.id);
        auto img = juce::ImageFileFormat::loadFrom (b.data, (size_t) b.size);
        // ASSERT ends the test at the first bitmap that will not decode, since the size checks on
        // an invalid image would mean nothing.
        ASSERT_TRUE (img.isValid()) << c.id;
        EXPECT_EQ (img.getWidth(), c.w) << c.id;
        EXPECT_EQ (img.getHeight(), c.h) << c.id;
    }

    // Every frame in the logo store, whatever its number, must decode at 300 by 168.
    for (int i = 0; i < ZelkLogoData::namedResourceListSize; ++i)
    {
        int size = 0;
        auto* data = ZelkLogoData::getNamedResource (ZelkLogoData::namedResourceList[i], size);
        auto img = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (img.isValid()) << ZelkLogoData::namedResourceList[i];
        EXPECT_EQ (img.getWidth(), 300) << ZelkLogoData::namedResourceList[i];
        EXPECT_EQ (img.getHeight(), 168) << ZelkLogoData::namedResourceList[i];
    }
}

// The panel is mostly opaque; the logo frames show a mark on a clear ground, and the resting frame 27 is
// not empty (the editor shows it dimmed).
TEST (Artwork, BitmapsCoverWhatTheyShould)
{
    auto bg = juce::ImageFileFormat::loadFrom (BinaryData::BG_png, (size_t) BinaryData::BG_pngSize);
    // Every pixel of the panel must pass the alpha threshold.
    EXPECT_EQ (visiblePixels (bg), bg.getWidth() * bg.getHeight());

    int size = 0;
    auto* data = ZelkLogoData::getNamedResource ("zelklogo027_png", size);
    auto rest = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    auto shown = visiblePixels (rest);
    // The frame's visible share must lie strictly between a twentieth and a half of 300 by 168 =
    // 50400 pixels, that is between 2520 and 25200.
    EXPECT_GT (shown, 300 * 168 / 20);
    EXPECT_LT (shown, 300 * 168 / 2);
    // The top-left corner must be fully clear, the ground the mark sits on.
    EXPECT_EQ (rest.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (Artwork, EverySvgBecomesADrawableThatPaints)
{
    const auto ids = productIdentifiersEndingWith ("_svg");
    // Exact count of vector pictures; adding or removing one means changing this number.
    EXPECT_EQ (ids.size(), 84);
    for (const auto& id : ids)
    {
        SCOPED_TRACE (id.toStdString());
        auto d = drawable (id);
        ASSERT_NE (d, nullptr);
        ASSERT_FALSE (d->getDrawableBounds().isEmpty());

        // The true argument clears the image, so only what the drawable paints is counted; the
        // inner block ends the Graphics before the pixels are read.
        juce::Image img (juce::Image::ARGB, 96, 96, true);
        {
            juce::Graphics g (img);
            d->drawWithin (g, { 0.0f, 0.0f, 96.0f, 96.0f }, juce::RectanglePlacement::centred, 1.0f);
        }
        // More than 20 of the 9216 pixels must show, so a picture that parses but paints nothing
        // fails.
        EXPECT_GT (visiblePixels (img), 20);
    }
}

// JUCE's SVG parser ignores masks, filters and text without a word; the art uses none of them, nor images.
TEST (Artwork, SvgsUseOnlyElementsJuceDraws)
{
    for (const auto& id : productIdentifiersEndingWith ("_svg"))
    {
        auto b = product (id);
        // The size is passed because the block is not read as a null-terminated string here.
        auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (b.data, b.size));
        ASSERT_NE (xml, nullptr) << id;
        EXPECT_TRUE (xml->hasTagName ("svg")) << id;

        // A std::function, not a plain lambda, so the lambda can call itself by name for each
        // child and check the whole tree.
        std::function<void (const juce::XmlElement&)> check = [&] (const juce::XmlElement& e) {
            // Matching ignores any namespace prefix, so a prefixed form of the same element is
            // caught too.
            for (auto* banned : { "mask", "filter", "text", "image", "foreignObject", "pattern" })
                EXPECT_FALSE (e.hasTagNameIgnoringNamespace (banned)) << id << " uses <" << banned << ">";
            // A mask or filter can also be attached as an attribute on any element, not only as an
            // element of its own.
            EXPECT_FALSE (e.hasAttribute ("mask")) << id;
            EXPECT_FALSE (e.hasAttribute ("filter")) << id;
            for (auto* child : e.getChildIterator())
                check (*child);
        };
        check (*xml);
    }
}

// The looks fit each picture by its bounds: pictures drawn into one rectangle must have the proportions of
// their view box and cover all of it, or the knob, arc and background would not meet.
TEST (Artwork, PicturesSpanTheirViewBoxes)
{
    // w and h are each picture's view box size in design units.
    struct Case { const char* id; float w, h; };
    const Case cases[] = {
        { "Flutter_BG_svg", 228.16f, 228.16f },  { "Flutter_Knob_svg", 228.16f, 228.16f }, { "Flutter_Mask_svg", 228.0f, 228.0f },
        { "TimeSync_BG_svg", 134, 134 },          { "TimeSync_Knob_svg", 134, 134 },        { "TimeSync_Mask_svg", 134, 134 },
        { "TimeSync_Shine_svg", 134, 134 },       { "Saturate_BG_svg", 82, 82 },            { "Saturate_Knob_svg", 82, 82 },
        { "Saturate_Mask_svg", 82, 82 },          { "Saturate_Shine_svg", 82, 82 },         { "LowCut_BG_svg", 360, 45.5f },
        { "LowCut_Mask_svg", 360, 45.5f },        { "LowCut_Knob_svg", 15, 45 },            { "Instability_BG_svg", 280, 20 },
        { "Instability_Mask_svg", 280, 20 },      { "Intensity_BG_svg", 391, 21 },          { "Intensity_Mask_svg", 391, 21 },
        { "Power_On_Normal_svg", 65, 65 },        { "Power_Off_Click_svg", 65, 65 },        { "Preset_Off_Normal_svg", 283.5f, 45 },
        { "Preset_On_Click_svg", 283.5f, 45 },    { "Jitter_Normal_svg", 58, 79 },          { "Slow_Normal_svg", 58, 79 },
        { "Warble_Sign_Off_svg", 136.52f, 44.77f }, { "Warble_Sign_On_svg", 136.52f, 44.77f },
        { "Flutter_Sign_Off_svg", 130, 36.93f },  { "Flutter_Sign_On_svg", 130, 36.93f },   { "Saturate_Icon_svg", 19.95f, 29.55f },
        { "Noise_Icon_svg", 29.01f, 26.97f },     { "ToneControl_Cover_svg", 1045, 235 },   { "Time_Normal_svg", 155, 37 },
        { "Note_Click_svg", 155, 37 },            { "DisplayBG_SwayMachine_Fallback_svg", 456, 272 },
        // The preset bar's states of one button are drawn into the same bounds and must line up.
        { "PresetBar_Save_Normal_svg", 41.44f, 42.22f }, { "PresetBar_Save_Hover_svg", 41.44f, 42.22f },
        { "PresetBar_Manage_Normal_svg", 42.36f, 42.35f }, { "PresetBar_Manage_Hover_svg", 42.36f, 42.35f },
        { "PresetBar_Undo_Normal_svg", 40, 40 },  { "PresetBar_Undo_Pressed_svg", 40, 40 },  { "PresetBar_Next_Hover_svg", 40, 40 },
        { "PresetBar_Previous_Normal_svg", 40, 40 }, { "PresetBar_Close_Normal_svg", 38.56f, 38.56f },
        { "PresetBar_Close_Hover_svg", 38.56f, 38.56f }, { "PresetBrowser_Folder_Closed_svg", 25.67f, 22 },
        { "PresetBrowser_Folder_Open_svg", 28, 24.15f }, { "PresetBrowser_Folder_Open_Hover_svg", 26.96f, 23.26f },
        { "PresetBrowser_Preset_svg", 164, 140 },  { "PresetBrowser_Preset_Highlight_svg", 164, 140 },
    };
    for (const auto& c : cases)
    {
        auto d = drawable (c.id);
        ASSERT_NE (d, nullptr) << c.id;
        auto b = d->getDrawableBounds();
        // The drawn content must start at the origin, within 0.05 units, in both directions.
        EXPECT_NEAR (b.getX(), 0.0f, 0.05f) << c.id;
        EXPECT_NEAR (b.getY(), 0.0f, 0.05f) << c.id;
        // The tolerance is 0.2 percent of the expected ratio; for LowCut_BG, 360 / 45.5 is about
        // 7.912, so the ratio may stray by about 0.016.
        EXPECT_NEAR (b.getWidth() / b.getHeight(), c.w / c.h, 0.002f * c.w / c.h) << c.id;
        // Together with the ratio check, a width of at least the view box width means the content
        // covers the whole box and not a smaller part of it.
        EXPECT_GE (b.getWidth(), c.w - 0.01f) << c.id;
    }
}

// Masks are plain filled outlines: their outline (all the looks take from them) fills their whole view box.
TEST (Artwork, MasksAreFilledOutlinesOverTheirWholePicture)
{
    for (const auto& id : productIdentifiersEndingWith ("_svg"))
    {
        // The match is case-sensitive, so only identifiers containing "Mask" with that capital are
        // checked.
        if (! id.contains ("Mask"))
            continue;
        auto d = drawable (id);
        auto outline = d->getOutlineAsPath();
        ASSERT_FALSE (outline.isEmpty()) << id;
        // Each edge of the outline must lie within 0.05 of the drawable's matching edge.
        auto ob = outline.getBounds(), db = d->getDrawableBounds();
        EXPECT_NEAR (ob.getX(), db.getX(), 0.05f) << id;
        EXPECT_NEAR (ob.getY(), db.getY(), 0.05f) << id;
        EXPECT_NEAR (ob.getRight(), db.getRight(), 0.05f) << id;
        EXPECT_NEAR (ob.getBottom(), db.getBottom(), 0.05f) << id;

        juce::Image img (juce::Image::ARGB, 200, 200, true);
        {
            juce::Graphics g (img);
            g.setColour (juce::Colours::white);
            // The false argument stretches the outline to the whole 200 by 200 square without
            // keeping its proportions, so a long, thin mask is judged the same way as a square
            // one.
            g.fillPath (outline, outline.getTransformToScaleToFit ({ 0.0f, 0.0f, 200.0f, 200.0f }, false));
        }
        // More than a tenth of the square, over 4000 pixels, must be filled, so an outline made
        // only of hairlines fails.
        EXPECT_GT (visiblePixels (img), 200 * 200 / 10) << id;
    }
}

// The slider looks never enlarge their background or thumb; those pictures are made large enough to be only
// ever reduced, up to four times the design size.
TEST (Artwork, SliderPicturesAreOnlyEverReduced)
{
    // designWidth is the width the picture takes on screen at design size.
    struct Case { const char* id; float designWidth; };
    const Case cases[] = { { "Instability_BG_svg", 280 }, { "Intensity_BG_svg", 391 }, { "Warble_BG_Slider_svg", 391 },
                           { "Instability_Knob_svg", 14 }, { "Intensity_Knob_svg", 14 }, { "LowCut_Knob_svg", 15 },
                           { "Warble_Knob_Slider_svg", 14 } };
    for (const auto& c : cases)
        EXPECT_GE (drawable (c.id)->getDrawableBounds().getWidth(), 4.0f * c.designWidth - 0.01f) << c.id;
}
