// Contact sheet of the editor artwork.
//
// Draws the main panel at its 1628 x 662 design size from the embedded resources, every picture at its
// place, together with what the editor paints itself over them (names, values, arcs, scale ticks, bar
// fills, scope traces), once as the editor opens and once with the other states of every picture (tone
// section covered, sync mode, hover and press); then the panel at the editor's 100 % size, and a catalogue
// of every resource with its identifier and size, the fonts and all logo frames.
//
// Usage: hush-contact-sheet OUTPUT.png [PANEL.png]
// PANEL.png, when given, receives the panel alone as the editor opens (the manual's pictures come from it).

#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "ZelkFontData.h"
#include "ZelkLogoData.h"
#include "platform/OutsideText.h"

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
using namespace juce;

std::unique_ptr<Drawable> svg (const char* name)
{
    int size = 0;
    auto* data = BinaryData::getNamedResource (name, size);
    jassert (data != nullptr);
    return Drawable::createFromImageData (data, (size_t) size);
}

Image png (const char* name)
{
    int size = 0;
    auto* data = BinaryData::getNamedResource (name, size);
    return ImageCache::getFromMemory (data, size);
}

Font makeFont (const char* data, int size) { return Font (Typeface::createSystemTypefaceFor (data, (size_t) size)); }

const Font& nameFont()
{
    static Font f = makeFont (ZelkFontData::HushLabel_Regular_ttf, ZelkFontData::HushLabel_Regular_ttfSize)
                        .withExtraKerningFactor (-0.25f);
    return f;
}

const Font& valueFont()
{
    static Font f = makeFont (ZelkFontData::IBM3270_Regular_ttf, ZelkFontData::IBM3270_Regular_ttfSize);
    return f;
}

const Font& barFont()
{
    static Font f = makeFont (ZelkFontData::Manrope_Medium_ttf, ZelkFontData::Manrope_Medium_ttfSize);
    return f;
}

constexpr float panelStart = 3.85f, panelEnd = 8.7f;
constexpr float toneStart = MathConstants<float>::pi * 1.2f, toneEnd = MathConstants<float>::pi * 2.8f;

// What the editor shows, as far as the pictures are concerned.
struct State
{
    float warble = 0.25f, flutter = 0.0f;           // proportions of the two large knobs
    bool warbleHover = false, flutterHover = false;
    bool warbleSync = false, flutterSync = false;   // time-mode toggles
    int warbleModeState = 0, flutterModeState = 0;  // 0 normal, 1 hover, 2 down
    float warbleTime = (1000.0f - 500.0f) / 4500.0f, warbleSyncPos = (17.0f - 14.0f) / 8.0f;
    float flutterTime = (100.0f - 45.0f) / 455.0f, flutterSyncPos = (8.0f - 1.0f) / 12.0f;
    float instability = 0.5f, warbleWidth = 0.0f, intensity = 1.0f;
    int instabilityType = 0;                        // 0 Slow, 1 Jitter
    int flutterType = 1;                            // 0..3
    int flutterTypeHover = -1, flutterTypeDown = -1;
    bool toneOn = true;
    int powerState = 0;
    float saturate = 0.0f, noise = 0.0f, width = 0.5f, volume = 0.5f, dark = 0.0f, bright = 0.0f;
    int makerFrame = 27;
    int productLogoState = 0;
    bool sweepTraces = true;
};

struct Art
{
    Image bg = png ("BG_png"), toneBg = png ("ToneControl_BG_png"), displayBg = png ("Display_BG_png"),
          displayShine = png ("Display_Shine_png"), boxSmall = png ("NumberBox_small_png"),
          boxTime = png ("NumberBox_TimeSync_png"), boxDb = png ("Numberbox_dB_png"),
          boxLoHi = png ("NumberBox_LoHiCut_png");

    std::unique_ptr<Drawable> flutterBg = svg ("Flutter_BG_svg"), flutterMask = svg ("Flutter_Mask_svg"),
                              flutterKnob = svg ("Flutter_Knob_svg");
    std::unique_ptr<Drawable> timeBg = svg ("TimeSync_BG_svg"), timeMask = svg ("TimeSync_Mask_svg"),
                              timeKnob = svg ("TimeSync_Knob_svg"), timeShine = svg ("TimeSync_Shine_svg");
    std::unique_ptr<Drawable> toneKnobBg = svg ("Saturate_BG_svg"), toneKnobMask = svg ("Saturate_Mask_svg"),
                              toneKnob = svg ("Saturate_Knob_svg"), toneShine = svg ("Saturate_Shine_svg");
    std::unique_ptr<Drawable> instBg = svg ("Instability_BG_svg"), instMask = svg ("Instability_Mask_svg"),
                              instKnob = svg ("Instability_Knob_svg");
    std::unique_ptr<Drawable> intBg = svg ("Intensity_BG_svg"), intMask = svg ("Intensity_Mask_svg"),
                              intKnob = svg ("Intensity_Knob_svg");
    std::unique_ptr<Drawable> lowBg = svg ("LowCut_BG_svg"), lowMask = svg ("LowCut_Mask_svg"),
                              lowKnob = svg ("LowCut_Knob_svg");
    std::unique_ptr<Drawable> warbleOff = svg ("Warble_Sign_Off_svg"), warbleOn = svg ("Warble_Sign_On_svg"),
                              flutterOff = svg ("Flutter_Sign_Off_svg"), flutterOn = svg ("Flutter_Sign_On_svg");
    std::unique_ptr<Drawable> presetKeys[2][3] { { svg ("Preset_Off_Normal_svg"), svg ("Preset_Off_Hover_svg"),
                                                   svg ("Preset_Off_Click_svg") },
                                                 { svg ("Preset_On_Normal_svg"), svg ("Preset_On_Hover_svg"),
                                                   svg ("Preset_On_Click_svg") } };
    std::unique_ptr<Drawable> modeArt[2][3] { { svg ("Time_Normal_svg"), svg ("Time_Hover_svg"), svg ("Time_Click_svg") },
                                              { svg ("Note_Normal_svg"), svg ("Note_Hover_svg"), svg ("Note_Click_svg") } };
    std::unique_ptr<Drawable> power[2][3] { { svg ("Power_Off_Normal_svg"), svg ("Power_Off_Hover_svg"),
                                              svg ("Power_Off_Click_svg") },
                                            { svg ("Power_On_Normal_svg"), svg ("Power_On_Hover_svg"),
                                              svg ("Power_On_Click_svg") } };
    std::unique_ptr<Drawable> instabilityImages[2] { svg ("Jitter_Normal_svg"), svg ("Slow_Normal_svg") };
    std::unique_ptr<Drawable> productLogo[3] { svg ("Hush_Series_Normal_svg"), svg ("Hush_Series_Hover_svg"),
                                               svg ("Hush_Series_Click_svg") };
    std::unique_ptr<Drawable> saturateIcon = svg ("Saturate_Icon_svg"), noiseIcon = svg ("Noise_Icon_svg"),
                              cover = svg ("ToneControl_Cover_svg");
    Array<Image> logoFrames;

    Art()
    {
        StringArray names;
        for (int i = 0; i < ZelkLogoData::namedResourceListSize; ++i)
            names.add (ZelkLogoData::namedResourceList[i]);
        names.sort (false);
        for (auto& n : names)
        {
            int size = 0;
            auto* data = ZelkLogoData::getNamedResource (n.toRawUTF8(), size);
            logoFrames.add (ImageCache::getFromMemory (data, size));
        }
    }
};

Path fittedOutline (const Drawable& d, Rectangle<float> area, bool keepProportions)
{
    auto p = d.getOutlineAsPath();
    p.applyTransform (p.getTransformToScaleToFit (area, keepProportions));
    return p;
}

void drawTicks (Graphics& g, Rectangle<float> b, const std::vector<float>& values, float min, float max, float value,
                float outer, float inner, float start, float end, bool highlighted)
{
    auto d = jmin (b.getWidth(), b.getHeight());
    auto c = b.getCentre();
    for (auto v : values)
    {
        auto angle = start + (v - min) / (max - min) * (end - start);
        bool inactive = v > value || value == 0.0f;
        g.setColour (inactive ? Colour (0xffb7cbd5) : Colour (highlighted ? 0xff1a1a1a : 0xff2f2f2f));
        auto p1 = c.getPointOnCircumference (outer * d * 0.5f, angle);
        auto p2 = c.getPointOnCircumference (inner * d * 0.5f, angle);
        g.drawLine ({ p1, p2 }, 0.019f * b.getHeight());
    }
}

// The rotary look: background, value arc clipped by the mask, turned knob, fixed shine.
void drawKnob (Graphics& g, Rectangle<float> area, Drawable& bg, Drawable& mask, Drawable& knob, Drawable* shine,
               float pos, float start, float end, bool fromCentre, bool hovered,
               const std::function<void (Rectangle<float>, float)>& overlay = {})
{
    Graphics::ScopedSaveState s (g);
    g.setOrigin (area.getPosition().toInt());
    auto b = Rectangle<float> (area.getWidth(), area.getHeight());
    bg.drawWithin (g, b, RectanglePlacement::stretchToFit, 1.0f);
    auto angle = start + pos * (end - start);
    {
        Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (fittedOutline (mask, b, false));
        Path arc;
        auto side = 1.2f * b.getHeight();
        auto sq = Rectangle<float> (side, side).withCentre (b.getCentre());
        if (! fromCentre)
            arc.addPieSegment (sq, start, angle, 0.1f);
        else
        {
            auto m = start + (end - start) * 0.5f;
            arc.addPieSegment (sq, jmin (m, angle), jmax (m, angle), 0.1f);
        }
        g.setColour (Colour (hovered ? 0xff1a1a1a : 0xff2f2f2f));
        g.fillPath (arc);
    }
    {
        Graphics::ScopedSaveState rot (g);
        g.addTransform (AffineTransform::rotation (angle, b.getCentreX(), b.getCentreY()));
        knob.drawWithin (g, b, RectanglePlacement::centred, 1.0f);
    }
    if (shine != nullptr)
        shine->drawWithin (g, b, RectanglePlacement::centred, 1.0f);
    if (overlay)
        overlay (b, angle);
}

// The horizontal bar look: background, fill clipped by the mask up to the thumb, thumb.
void drawBar (Graphics& g, Rectangle<float> area, Drawable& bg, Drawable& mask, Drawable& thumb, float p,
              RectanglePlacement bgPlacement, bool hovered)
{
    Graphics::ScopedSaveState s (g);
    g.setOrigin (area.getPosition().toInt());
    auto w = area.getWidth(), h = area.getHeight();
    auto tb = thumb.getDrawableBounds();
    auto aspect = tb.getWidth() / tb.getHeight();
    auto tw = aspect * h - 1.0f, half = tw / 2.0f;
    auto k = (int) half;
    auto x0 = jmin ((int) w, k);
    auto length = jmax (0.0f, w - (float) x0 - (float) k);
    auto thumbPos = (int) ((float) x0 + p * length);
    auto thumbArea = Rectangle<float> ((float) thumbPos - half, std::floor (h / 2) - h / 2, tw, h);
    bg.drawWithin (g, { 0, 0, w, h }, bgPlacement, 1.0f);
    {
        Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (fittedOutline (mask, { 0, 0, w, h }, true));
        g.setColour (Colour (0xff242c37).withAlpha (hovered ? 0.7f : 1.0f));
        g.fillRect (Rectangle<float> (0, 0, thumbArea.getCentreX(), h));
    }
    thumb.drawWithin (g, thumbArea, RectanglePlacement::onlyReduceInSize, 1.0f);
}

void numberBox (Graphics& g, Rectangle<float> area, const Image& img, const String& text, bool hovered = false)
{
    g.drawImageWithin (img, (int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight(),
                       RectanglePlacement::centred);
    g.setColour (Colour (hovered ? 0xffededed : 0xffe6e6e6));
    g.setFont (valueFont().withHeight (area.getHeight() * 0.6f));
    g.drawText (text, area, Justification::centred, false);
}

// A name placement: text centred on the centre of a canvas rectangle.
void name (Graphics& g, const String& text, Rectangle<float> r, float height, Colour colour)
{
    g.setColour (colour);
    g.setFont (nameFont().withHeight (height));
    auto c = r.getCentre();
    g.drawText (text, Rectangle<float> (400.0f, height * 1.4f).withCentre (c), Justification::centred, false);
}

std::vector<float> steps (float min, float max, float step)
{
    std::vector<float> v;
    for (float x = (float) (int) min; x <= max; x += step)
        v.push_back (x);
    return v;
}

void drawTraces (Graphics& g, Rectangle<float> r, float thickness)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        Path p;
        for (int i = 0; i <= 400; ++i)
        {
            auto t = (float) i / 400.0f;
            auto phase = ch == 0 ? 0.0f : 1.1f;
            auto v = 0.55f * std::sin (MathConstants<float>::twoPi * 1.5f * t + phase)
                     + 0.12f * std::sin (MathConstants<float>::twoPi * 7.0f * t + 2.0f * phase);
            auto pt = Point<float> (r.getX() + t * r.getWidth(), r.getCentreY() - v * r.getHeight() * 0.42f);
            if (i == 0)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
        }
        g.setColour (Colour (ch == 0 ? 0xffd16666 : 0xffff8552));
        g.strokePath (p, PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded));
    }
}

void drawPanel (Graphics& g, Art& art, const State& st)
{
    const float H = 662.0f;
    g.fillAll (Colour (0xff1a1a1a));
    g.drawImageAt (art.bg, 0, 0);

    // tone section (as laid out at the design size: 291, 428, 1045 x 234)
    {
        Graphics::ScopedSaveState s (g);
        const Rectangle<float> sec (291, 428, 1045, 234);
        g.setOrigin (sec.getPosition().toInt());
        g.drawImageTransformed (art.toneBg, AffineTransform::scale (sec.getWidth() / (float) art.toneBg.getWidth(),
                                                                    sec.getHeight() / (float) art.toneBg.getHeight()));
        auto local = [&] (float x, float y, float w, float h) { return Rectangle<float> (x - 291, y - 428, w, h); };
        art.saturateIcon->drawWithin (g, local (408, 563, 20, 30), RectanglePlacement::centred, 1.0f);
        art.noiseIcon->drawWithin (g, local (525, 569, 24, 23), RectanglePlacement::centred, 1.0f);
        struct K { Rectangle<float> r; float v; bool centre; };
        for (auto k : { K { local (338, 502, 82, 82), st.saturate, false }, K { local (456, 502, 82, 82), st.noise, false },
                        K { local (1091, 502, 82, 82), st.width, false }, K { local (1209, 502, 82, 82), st.volume, true } })
            drawKnob (g, k.r, *art.toneKnobBg, *art.toneKnobMask, *art.toneKnob, art.toneShine.get(), k.v, toneStart,
                      toneEnd, k.centre, false);
        drawBar (g, local (583, 512, 360, 46), *art.lowBg, *art.lowMask, *art.lowKnob, st.dark, RectanglePlacement::centred, false);
        drawBar (g, local (583, 595, 360, 46), *art.lowBg, *art.lowMask, *art.lowKnob, st.bright, RectanglePlacement::centred, false);
        numberBox (g, local (953, 518, 89, 35), art.boxLoHi, String (roundToInt (st.dark * 100)));
        numberBox (g, local (953, 598, 89, 35), art.boxLoHi, String (roundToInt (st.bright * 100)));
        numberBox (g, local (350, 597, 57, 34), art.boxSmall, String (roundToInt (st.saturate * 100)));
        numberBox (g, local (468, 597, 57, 34), art.boxSmall, String (roundToInt (st.noise * 100)));
        numberBox (g, local (1103, 597, 57, 34), art.boxSmall, String (roundToInt (st.width * 200)));
        numberBox (g, local (1201, 597, 98, 34), art.boxDb, st.volume == 0.5f ? "0.0" : "-6.0");
        const Colour idle (0xff474747);
        const float f14 = 14.0f, f16 = 16.0f;
        name (g, "Saturate", local (316, 484, 123, 16), f14, idle);
        name (g, "Noise", local (456, 484, 79, 16), f14, idle);
        name (g, "Dark", local (578, 496, 120, 16), f14, idle);
        name (g, "Bright", local (593, 574, 120, 16), f14, idle);
        name (g, "Width", local (1075, 484, 112, 16), f14, idle);
        name (g, "Volume", local (1193, 484, 124, 16), f14, idle);
        for (auto u : { std::pair<float, const char*> { 412, "%" }, { 532, "%" }, { 1163, "%" }, { 1303, "dB" } })
            name (g, u.second, local (u.first, 595, 16, 49), f16, idle);
        name (g, "%", local (1044, 513, 16, 49), f16, idle);
        name (g, "%", local (1044, 595, 16, 49), f16, idle);
        if (! st.toneOn)
            art.cover->drawWithin (g, { 1.0f, 0.0f, sec.getWidth() - 1.0f, sec.getHeight() }, RectanglePlacement::stretchToFit, 1.0f);
        art.power[st.toneOn ? 1 : 0][st.powerState]->drawWithin (g, { 490, 5, 65, 65 }, RectanglePlacement::centred, 1.0f);
    }

    // oscilloscope
    {
        const Rectangle<float> d (586, 148, 456, 272);
        g.drawImageWithin (art.displayBg, 586, 148, 456, 272, RectanglePlacement::centred);
        if (st.sweepTraces)
            drawTraces (g, { d.getX() + 9.12f, d.getY() + 31.92f, 437.76f, 208.16f }, 0.005f * H);
        g.drawImageWithin (art.displayShine, 586, 148, 456, 272, RectanglePlacement::centred);
    }

    // name plates
    auto plate = [&] (Drawable& off, Drawable& on, Rectangle<float> r, float value, bool hovered) {
        off.drawWithin (g, r, RectanglePlacement::stretchToFit, 1.0f);
        on.drawWithin (g, r, RectanglePlacement::stretchToFit, jlimit (0.0f, 1.0f, value + (hovered ? 0.14f : 0.0f)));
    };
    plate (*art.warbleOff, *art.warbleOn, { 253, 405, 136, 44 }, st.warble, st.warbleHover);
    plate (*art.flutterOff, *art.flutterOn, { 1160, 129, 138, 42 }, st.flutter, st.flutterHover);

    // the two large knobs with their scale ticks
    const std::vector<float> bigTicks { 0, 12.5f, 25, 37.5f, 50, 62.5f, 75, 87.5f, 100 };
    auto bigKnob = [&] (Rectangle<float> r, float pos, bool hovered) {
        drawKnob (g, r, *art.flutterBg, *art.flutterMask, *art.flutterKnob, nullptr, pos, panelStart, panelEnd, false,
                  hovered, [&] (Rectangle<float> b, float) {
                      drawTicks (g, b, bigTicks, 0, 100, pos * 100, 0.75f, 0.62f, panelStart, panelEnd, hovered);
                  });
    };
    bigKnob ({ 345, 195, 228, 228 }, st.warble, st.warbleHover);
    bigKnob ({ 1056, 195, 228, 228 }, st.flutter, st.flutterHover);

    // speed knobs
    auto speedKnob = [&] (Rectangle<float> r, bool sync, float pos, float min, float max, bool time) {
        auto values = time ? steps (min, max, (max - min) > 2000.0f ? 250.0f : 50.0f) : steps (min, max, 1.0f);
        drawKnob (g, r, *art.timeBg, *art.timeMask, *art.timeKnob, art.timeShine.get(), pos, panelStart, panelEnd, false,
                  false, [&] (Rectangle<float> b, float) {
                      drawTicks (g, b, values, min, max, min + pos * (max - min), 0.98f, 0.85f, panelStart, panelEnd, false);
                  });
        ignoreUnused (sync);
    };
    if (st.warbleSync)
        speedKnob ({ 80, 353, 134, 134 }, true, st.warbleSyncPos, 14, 22, false);
    else
        speedKnob ({ 80, 353, 134, 134 }, false, st.warbleTime, 500, 5000, true);
    if (st.flutterSync)
        speedKnob ({ 1413, 353, 134, 134 }, true, st.flutterSyncPos, 1, 13, false);
    else
        speedKnob ({ 1413, 353, 134, 134 }, false, st.flutterTime, 45, 500, true);

    // horizontal sliders
    drawBar (g, { 43, 131, 280, 20 }, *art.instBg, *art.instMask, *art.instKnob, st.instability,
             RectanglePlacement::onlyReduceInSize, false);
    drawBar (g, { 43, 266, 280, 20 }, *art.instBg, *art.instMask, *art.instKnob, st.warbleWidth,
             RectanglePlacement::onlyReduceInSize, false);
    drawBar (g, { 585, 108, 391, 21 }, *art.intBg, *art.intMask, *art.intKnob, st.intensity,
             RectanglePlacement::onlyReduceInSize, false);

    // number boxes of the panel
    static const char* notes[] = { "", "1/64T", "1/64", "1/64D", "1/32T", "1/32", "1/32D", "1/16T", "1/16", "1/16D",
                                   "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/4D", "1/2T", "1/2", "1/2D", "1/1", "2/1",
                                   "3/1", "4/1" };
    numberBox (g, { 427, 376, 57, 34 }, art.boxSmall, String (roundToInt (st.warble * 100)));
    numberBox (g, { 1139, 376, 57, 34 }, art.boxSmall, String (roundToInt (st.flutter * 100)));
    numberBox (g, { 99, 501, 95, 35 }, art.boxTime,
               st.warbleSync ? String (notes[14 + roundToInt (st.warbleSyncPos * 8)])
                             : String (roundToInt (500 + st.warbleTime * 4500)));
    numberBox (g, { 1432, 501, 95, 35 }, art.boxTime,
               st.flutterSync ? String (notes[1 + roundToInt (st.flutterSyncPos * 12)])
                              : String (roundToInt (45 + st.flutterTime * 455)));
    numberBox (g, { 57, 155, 57, 34 }, art.boxSmall, String (roundToInt (st.instability * 100)));
    numberBox (g, { 57, 289, 57, 34 }, art.boxSmall, String (roundToInt (st.warbleWidth * 100)));
    numberBox (g, { 984, 99, 57, 34 }, art.boxSmall, String (roundToInt (st.intensity * 100)));

    // time-mode toggles
    art.modeArt[st.warbleSync ? 1 : 0][st.warbleModeState]->drawWithin (g, { 66, 541, 155, 37 }, RectanglePlacement::centred, 1.0f);
    art.modeArt[st.flutterSync ? 1 : 0][st.flutterModeState]->drawWithin (g, { 1398, 541, 155, 37 }, RectanglePlacement::centred, 1.0f);

    // instability type group
    {
        const float gx = 337, gy = 103;
        g.setColour (Colour (0xff333333));
        g.setFont (nameFont().withHeight (0.45f * 32.0f));
        g.drawText ("Slow", Rectangle<float> (gx + 67, gy + 0, 113, 32), Justification::left, true);
        g.drawText ("Jitter", Rectangle<float> (gx + 67, gy + 46, 113, 32), Justification::left, true);
        art.instabilityImages[st.instabilityType]->drawWithin (g, { gx, gy, 58, 79 }, RectanglePlacement::centred, 1.0f);
    }

    // flutter-type keys
    {
        const Rectangle<float> list (1318, 90, 285, 235);
        auto kb = art.presetKeys[0][0]->getDrawableBounds();
        auto h = kb.getHeight() / kb.getWidth() * list.getWidth();
        auto free = list.getHeight() - 4 * h;
        const char* types[] = { "Pristine", "Sway", "Wonky", "Loose" };
        for (int i = 0; i < 4; ++i)
        {
            auto r = Rectangle<float> (list.getX(), list.getY() + free / 8 + (float) i * (h + free / 4), list.getWidth(), h);
            bool on = i == st.flutterType;
            int state = i == st.flutterTypeDown ? 2 : (i == st.flutterTypeHover ? 1 : 0);
            art.presetKeys[on ? 1 : 0][state]->drawWithin (g, r, RectanglePlacement::centred, 1.0f);
            g.setFont (nameFont().withHeight (r.getHeight() * 0.35f));
            g.setColour (Colour (on ? 0xffb3b3b3 : 0xff333333));
            auto dx = on ? -0.04f : -0.033f, dy = on ? 0.0f : -0.005f;
            g.drawText (types[i], r.translated (dx * r.getWidth(), dy * r.getWidth()), Justification::centred, true);
        }
    }

    // names of the panel
    const float f18 = 18.0f;
    name (g, "Instability", { 47, 110, 220, 18 }, f18, Colour (0xff474747));
    name (g, "Warble Width", { 53, 245, 239, 18 }, f18, Colour (0xff474747));
    name (g, "Time Sync", { 51, 600, 189, 12 }, f18, Colour (st.warbleModeState > 0 ? 0xffb3b3b3 : 0xff8f8f8f));
    name (g, "Time Sync", { 1384, 600, 189, 12 }, f18, Colour (st.flutterModeState > 0 ? 0xffb3b3b3 : 0xff8f8f8f));
    for (auto r : { Rectangle<float> (110, 162, 37, 25), Rectangle<float> (110, 298, 37, 25), Rectangle<float> (480, 386, 37, 20),
                    Rectangle<float> (1190, 386, 43, 20), Rectangle<float> (1036, 108, 34, 25) })
        name (g, "%", r, f18, Colour (0xff474747));
    if (! st.warbleSync)
        name (g, "ms", { 193, 498, 43, 43 }, f18, Colour (0xff8f8f8f));
    if (! st.flutterSync)
        name (g, "ms", { 1526, 498, 43, 43 }, f18, Colour (0xff8f8f8f));

    // logos
    {
        auto frame = art.logoFrames[st.makerFrame].createCopy();
        if (st.makerFrame == 27)
            frame.multiplyAllAlphas (0.45f);
        const Rectangle<float> area (-16, -23, 179, 100);
        auto s = jmin (area.getWidth() / (float) frame.getWidth(), area.getHeight() / (float) frame.getHeight());
        auto ox = area.getX() + (area.getWidth() - (float) frame.getWidth() * s) / 2;
        auto oy = area.getY() + (area.getHeight() - (float) frame.getHeight() * s) / 2;
        g.drawImageTransformed (frame, AffineTransform::scale (s).translated (ox, oy));
        art.productLogo[st.productLogoState]->drawWithin (g, { 1522, 9, 86, 48 }, RectanglePlacement::centred, 1.0f);
    }

    // preset bar: the editor draws it over the top band; a plain stand-in shows where it goes
    {
        const Rectangle<float> bar (450, 10, 731, 39);
        g.setColour (Colour (0xff0e0c0a).withAlpha (0.9f));
        g.fillRoundedRectangle (bar.reduced (150, 2), 6.0f);
        g.setColour (Colour (0xffcfc6b4));
        g.setFont (barFont().withHeight (20.0f));
        g.drawText ("Old Tape Player 01", bar, Justification::centred, false);
        g.setColour (Colour (0xff666666));
        g.drawText ("<   >", bar.withTrimmedLeft (560), Justification::centredLeft, false);
    }
}

void label (Graphics& g, const String& text, Rectangle<float> r)
{
    g.setColour (Colour (0xffe9dec4));
    g.setFont (Font (13.0f));
    g.drawText (text, r, Justification::centredLeft, true);
}

void drawCatalogue (Graphics& g, Rectangle<int> area, Art& art)
{
    g.setColour (Colour (0xff6e6556));
    g.fillRect (area);
    const int cols = 8, cellW = area.getWidth() / cols, cellH = 150;
    int index = 0;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        String id (BinaryData::namedResourceList[i]);
        int size = 0;
        auto* data = BinaryData::getNamedResource (id.toRawUTF8(), size);
        auto cell = Rectangle<int> (area.getX() + (index % cols) * cellW, area.getY() + (index / cols) * cellH, cellW, cellH).reduced (6);
        ++index;
        String info;
        auto pic = cell.withTrimmedBottom (18).toFloat();
        if (id.endsWith ("_png"))
        {
            auto img = ImageCache::getFromMemory (data, size);
            g.setOpacity (1.0f);
            g.drawImageWithin (img, (int) pic.getX(), (int) pic.getY(), (int) pic.getWidth(), (int) pic.getHeight(),
                               RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize);
            info = String (img.getWidth()) + "x" + String (img.getHeight());
        }
        else if (id.endsWith ("_svg"))
        {
            auto d = Drawable::createFromImageData (data, (size_t) size);
            d->drawWithin (g, pic, RectanglePlacement::centred, 1.0f);
            auto b = d->getDrawableBounds();
            info = String (b.getWidth(), 1) + "x" + String (b.getHeight(), 1);
        }
        else
        {
            g.setColour (Colours::black.withAlpha (0.3f));
            g.fillRect (pic);
            info = String (size) + " bytes";
        }
        label (g, id + "  " + info, cell.removeFromBottom (16).toFloat());
    }
    // fonts
    int y = area.getY() + ((index + cols - 1) / cols) * cellH + 10;
    struct F { const char* data; int size; const char* sample; float kerning; };
    for (auto f : { F { ZelkFontData::Roboto_Regular_ttf, ZelkFontData::Roboto_Regular_ttfSize, "Roboto: Opens at fixed size. 14 Nov 2023", 0.05f },
                    F { ZelkFontData::Roboto_Medium_ttf, ZelkFontData::Roboto_Medium_ttfSize, "Roboto Medium: New update available", 0.0f },
                    F { ZelkFontData::Manrope_Medium_ttf, ZelkFontData::Manrope_Medium_ttfSize, "Manrope Medium: Old Tape Player 01 *", 0.0f },
                    F { ZelkFontData::HushLabel_Regular_ttf, ZelkFontData::HushLabel_Regular_ttfSize, "Hush Label: Instability Warble Width Time Sync Pristine Sway Wonky Loose", -0.25f },
                    F { ZelkFontData::IBM3270_Regular_ttf, ZelkFontData::IBM3270_Regular_ttfSize, "IBM 3270: 100 1/16D 2500 -12.5 0123456789", 0.0f } })
    {
        auto font = makeFont (f.data, f.size).withHeight (26.0f).withExtraKerningFactor (f.kerning);
        g.setColour (Colour (0xff1c1712));
        g.setFont (font);
        g.drawText (font.getTypefaceName() + "  |  " + f.sample, area.getX() + 12, y, area.getWidth() - 24, 34, Justification::centredLeft, true);
        y += 36;
    }
    // logo frames
    y += 10;
    const int fw = 150, fh = 84, per = area.getWidth() / fw;
    g.setColour (Colour (0xff1c1712));
    g.fillRect (area.getX(), y, area.getWidth(), ((95 + per - 1) / per) * fh);
    for (int i = 0; i < art.logoFrames.size(); ++i)
    {
        auto r = Rectangle<int> (area.getX() + (i % per) * fw, y + (i / per) * fh, fw, fh);
        g.setOpacity (1.0f);
        g.drawImageWithin (art.logoFrames[i], r.getX(), r.getY(), r.getWidth(), r.getHeight(), RectanglePlacement::centred);
        g.setColour (Colour (0x80e9dec4));
        g.setFont (Font (11.0f));
        g.drawText (String (i).paddedLeft ('0', 3), r.reduced (3), Justification::bottomLeft, false);
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::String refusal;
    const auto args = ZelkAudio::OutsideText::argumentsAsText (argc, argv, refusal);

    if (! args.has_value())
    {
        std::cerr << "hush-contact-sheet: " << refusal << std::endl;
        return 2;
    }

    if (args->isEmpty())
    {
        std::cerr << "usage: hush-contact-sheet OUTPUT.png [PANEL.png]" << std::endl;
        return 2;
    }

    Art art;
    const int W = 1628, H = 662, gap = 24;
    const int smallW = 786, smallH = 320;
    const int catalogueH = 9 * 150 + 10 + 5 * 36 + 10 + 7 * 84 + 20;
    Image sheet (Image::ARGB, W, 2 * H + gap * 3 + smallH + catalogueH, true);
    Graphics g (sheet);
    g.fillAll (Colour (0xff3a342c));

    State opened;
    drawPanel (g, art, opened);

    State other;
    other.toneOn = false;
    other.powerState = 1;
    other.warble = 0.7f;
    other.warbleHover = true;
    other.flutter = 0.45f;
    other.warbleSync = true;
    other.flutterSync = true;
    other.warbleModeState = 1;
    other.flutterModeState = 2;
    other.instabilityType = 1;
    other.flutterType = 3;
    other.flutterTypeHover = 0;
    other.flutterTypeDown = 2;
    other.instability = 0.2f;
    other.warbleWidth = 0.8f;
    other.intensity = 0.6f;
    other.makerFrame = 46;
    other.productLogoState = 1;
    {
        Graphics::ScopedSaveState s (g);
        g.setOrigin (0, H + gap);
        g.reduceClipRegion (0, 0, W, H);
        drawPanel (g, art, other);
    }
    {
        // both at the editor's 100 % size, the first with the tone section in use
        State toned;
        toned.saturate = 0.35f;
        toned.noise = 0.2f;
        toned.width = 0.65f;
        toned.volume = 0.3f;
        toned.dark = 0.4f;
        toned.bright = 0.15f;
        toned.flutter = 0.3f;
        int x = 0;
        for (auto* st : { &toned, &other })
        {
            Image full (Image::ARGB, W, H, true);
            {
                Graphics fg (full);
                drawPanel (fg, art, *st);
            }
            g.drawImage (full.rescaled (smallW, smallH, Graphics::highResamplingQuality), x, 2 * (H + gap), smallW, smallH,
                         0, 0, smallW, smallH);
            x += smallW + (W - 2 * smallW);
        }
    }
    drawCatalogue (g, { 0, 2 * (H + gap) + smallH + gap, W, catalogueH }, art);

    auto write = [] (const juce::Image& img, const juce::String& path) {
        juce::File out (ZelkAudio::OutsideText::currentFolder().getChildFile (path));
        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat format;
        if (! stream.openedOk() || ! format.writeImageToStream (img, stream))
        {
            std::cerr << "cannot write " << path << std::endl;
            return false;
        }
        std::cout << "wrote " << out.getFullPathName() << std::endl;
        return true;
    };

    if (! write (sheet, (*args)[0]))
        return 1;
    if (args->size() > 1 && ! write (sheet.getClippedImage ({ 0, 0, W, H }), (*args)[1]))
        return 1;
    return 0;
}
