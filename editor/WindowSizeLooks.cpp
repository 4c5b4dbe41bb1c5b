/*
 * Draws the editor's window-size controls: radio buttons, a combo box with its popup menu and text
 * label, tooltips, and a dark overlay shaped like the combo box. Each look-and-feel builds its
 * pictures as SVG strings in code and parses them once in its constructor; drawing then picks a
 * picture by the control's state and scales it into the component. All text uses the one static
 * font from getWindowSizeFont, with its height set in proportion to the component's height, so the
 * controls scale with their size. The combo look-and-feel gives its box a WindowSizeLabel for the
 * value and opens its menu upwards inside the enclosing editor.
 */
#include "editor/WindowSizeLooks.h"

#include "ZelkFontData.h"
#include "resources/EmbeddedArt.h"

#include <cmath>

namespace ZelkAudio
{

namespace
{
    std::unique_ptr<juce::Drawable> parseSvg (const juce::String& svg)
    {
        // createFromImageData gives null for data it cannot parse, so every draw below checks its
        // picture first.
        return juce::Drawable::createFromImageData (svg.toRawUTF8(), svg.getNumBytesAsUTF8());
    }

    juce::String radioSvg (float dotRadius)
    {
        // A 23 by 23 ring: the outer and inner circles are filled even-odd, leaving only the band
        // between them. A centred dot is added only when dotRadius is positive.
        juce::String svg ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"23\" height=\"23\" viewBox=\"0 0 23 23\">"
                          "<path fill=\"#d0d0d0\" fill-rule=\"evenodd\" d=\"M 0 11.5 A 11.5 11.5 0 1 0 23 11.5 "
                          "A 11.5 11.5 0 1 0 0 11.5 Z M 1 11.5 A 10.5 10.5 0 1 1 22 11.5 A 10.5 10.5 0 1 1 1 11.5 Z\"/>");

        if (dotRadius > 0.0f)
            svg << "<circle cx=\"11.5\" cy=\"11.5\" r=\"" << juce::String (dotRadius) << "\" fill=\"#d0d0d0\"/>";

        return svg + "</svg>";
    }

    juce::String comboSvg (const char* colour, bool chevronUp)
    {
        // chevronUp chooses which way the chevron inside the rounded box points.
        const juce::String chevron = chevronUp ? "M 57.4 19.3 L 63.05 12.3 L 68.7 19.3"
                                               : "M 57.4 12.3 L 63.05 19.3 L 68.7 12.3";

        return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"77\" height=\"29\" viewBox=\"0 0 77 29\">"
                             "<rect x=\"0.5\" y=\"0.5\" width=\"76\" height=\"28\" rx=\"7\" ry=\"7\" fill=\"none\" stroke=\"")
             + colour + "\" stroke-width=\"1\"/><path d=\"" + chevron + "\" fill=\"none\" stroke=\"" + colour
             + "\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>";
    }

    juce::Rectangle<float> nonNegative (juce::Rectangle<float> r)
    {
        // Reductions taken from a tiny component can go negative; the width and height are clamped
        // at zero so drawing gets a valid area.
        return r.withSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));
    }
}

const juce::Font& getWindowSizeFont()
{
    // Built once, on the first call, and shared by every control; callers take copies at the
    // heights they need.
    static const juce::Font font =
        EmbeddedArt::font (ZelkFontData::Roboto_Regular_ttf, ZelkFontData::Roboto_Regular_ttfSize)
            .withHeight (14.0f)
            .withExtraKerningFactor (0.05f);

    return font;
}

//==============================================================================
WindowSizeRadioButtonLAF::WindowSizeRadioButtonLAF()
{
    // One radius per picture, in the order drawToggleButton indexes them. The first three are off
    // (normal, highlighted, down) and the last three are on. An off button grows a dot under the
    // pointer, and an on button's dot shrinks from 7.5 as it is hovered and pressed.
    const float dotRadii[] = { 0.0f, 3.5f, 4.99f, 7.5f, 4.99f, 3.5f };

    for (size_t i = 0; i < pictures.size(); ++i)
        pictures[i] = parseSvg (radioSvg (dotRadii[i]));
}

WindowSizeRadioButtonLAF::~WindowSizeRadioButtonLAF() = default;

void WindowSizeRadioButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                                 bool down)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    // s and t size the circle: 0.89 of the height, and s never wider than the button. For a 200 by
    // 30 button, s = t = 26.7, gap = 0.08 × 173.3 ≈ 13.9, and the name starts at about x = 40.6.
    const float s = juce::jmin (w, 0.89f * h), t = juce::jmin (h, 0.89f * h);
    const float gap = juce::jmin (0.08f * (w - s), w - s);

    g.setFont (getWindowSizeFont().withHeight (0.85f * h));
    g.setColour (juce::Colour (0xffd0d0d0));
    g.drawText (button.getName(), juce::Rectangle<float> (s + gap, 0.0f, juce::jmax (0.0f, w - s - gap), h),
                juce::Justification::centredLeft, true);

    // The index is the toggle state times three plus the pointer state, with pressed taking
    // precedence over highlighted: a button that is on and hovered uses picture 4.
    const int state = down ? 2 : (highlighted ? 1 : 0);
    const auto& picture = pictures[(size_t) ((button.getToggleState() ? 3 : 0) + state)];

    if (picture != nullptr)
        picture->drawWithin (g, { 0.0f, 0.0f, s, t }, juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
WindowSizeTooltips::WindowSizeTooltips (juce::Component* parent)
    : juce::TooltipWindow (parent, 700)
{
    // The window is its own look-and-feel, so the tooltip calls below reach its overrides. The
    // destructor clears this again, so the window is not left pointing at itself while it is
    // destroyed.
    setLookAndFeel (this);
}

WindowSizeTooltips::~WindowSizeTooltips()
{
    setLookAndFeel (nullptr);
}

juce::String WindowSizeTooltips::getTipFor (juce::Component& component)
{
    // Only toggle buttons with exactly these names get a tip. Every other component gets an empty
    // string, for which no tooltip shows.
    if (dynamic_cast<juce::ToggleButton*> (&component) != nullptr)
    {
        if (component.getName() == "Dynamic")
            return "Opens at last set size. Adjustable, and remembers for next use.";

        if (component.getName() == "Fixed")
            return "Opens at fixed size. Adjustable, but reverts on reopen.";
    }

    return {};
}

juce::TextLayout WindowSizeTooltips::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centred);
    attributed.append (text, getWindowSizeFont().withPointHeight (11.5f), colour);

    juce::TextLayout layout;
    // Lines are balanced to at most 300 wide. getTooltipBounds and drawTooltip both lay out
    // through here, so the box they size is the one the text fills.
    layout.createLayoutWithBalancedLineLengths (attributed, 300.0f);
    return layout;
}

juce::Rectangle<int> WindowSizeTooltips::getTooltipBounds (const juce::String& text, juce::Point<int> position,
                                                           juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (text, juce::Colours::black);
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f);

    // The tip opens on the side of the pointer that faces the parent's centre. In an 800-wide
    // parent with the pointer at x = 600 and a 200-wide tip, x = 600 − 212 = 388; left of the
    // centre it would start 24 to the right of the pointer.
    const int x = position.x > parentArea.getCentreX() ? position.x - (w + 12) : position.x + 24;
    const int y = position.y > parentArea.getCentreY() ? position.y - (h + 6) : position.y + 6;

    // Whatever the offsets give is finally moved inside the parent area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void WindowSizeTooltips::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (juce::Colour (0xff141414));
    g.fillRect (area);
    g.setColour (juce::Colour (0x80d0d0d0));
    g.drawRect (area, 0.5f);

    // The text is inset by 1 on each side, inside the half-width border.
    layoutTooltipText (text, juce::Colour (0xffe1e1e1))
        .draw (g, nonNegative ({ 1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f }));
}

//==============================================================================
WindowSizeComboBoxLAF::WindowSizeComboBoxLAF()
{
    // The index matches drawComboBox's choice: 0 at rest or disabled, 1 under the pointer, 2 while
    // pressed or while the menu is open.
    pictures[0] = parseSvg (comboSvg ("#a8a8a8", true));
    pictures[1] = parseSvg (comboSvg ("#e0e0e0", true));
    pictures[2] = parseSvg (comboSvg ("#e0e0e0", false));
}

WindowSizeComboBoxLAF::~WindowSizeComboBoxLAF() = default;

std::unique_ptr<juce::Drawable> WindowSizeComboBoxLAF::createDisabledPicture()
{
    return parseSvg (comboSvg ("#a8a8a8", true));
}

void WindowSizeComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const float w = (float) width, h = (float) height;
    // The shape is inset by half a percent of the height on each side, so the outline's stroke
    // stays inside the window. The corner radius and the stroke width scale with the menu's width.
    const auto r = nonNegative ({ 0.005f * h, 0.005f * h, w - 0.01f * h, h - 0.01f * h });

    g.setColour (juce::Colour (0xff141414));
    g.fillRoundedRectangle (r, 0.07f * w);
    g.setColour (juce::Colour (0xffd0d0d0));
    g.drawRoundedRectangle (r, 0.07f * w, 0.015f * w);
}

void WindowSizeComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                               bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                               const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const auto full = area.toFloat();
    // The item's highlight is inset by 6% of its width and 10% of its height on each side.
    const auto r = nonNegative (full.reduced (0.06f * full.getWidth(), 0.1f * full.getHeight()));

    if (isHighlighted)
    {
        g.setColour (juce::Colour (0xff1f272b));
        g.fillRoundedRectangle (r, 0.08f * full.getHeight());
    }

    g.setColour (juce::Colour (isTicked ? 0xffe1e1e1 : 0xff747474));
    g.setFont (getWindowSizeFont().withHeight (0.9f * r.getHeight()));

    const float p = 0.1f * full.getHeight();
    // The text starts 10% of the item's height inside the highlight and sits 0.9 higher than its
    // centre.
    g.drawText (text, juce::Rectangle<float> (r.getX() + p, r.getY() - 0.9f, juce::jmax (0.0f, r.getWidth() - 2.0f * p),
                                              r.getHeight()),
                juce::Justification::centredLeft, true);
}

void WindowSizeComboBoxLAF::getIdealPopupMenuItemSizeWithOptions (const juce::String&, bool isSeparator,
                                                                  int standardHeight, int& idealWidth,
                                                                  int& idealHeight,
                                                                  const juce::PopupMenu::Options& options)
{
    if (isSeparator)
    {
        // A separator gets half the standard height, or 10 when there is none.
        idealHeight = standardHeight > 0 ? standardHeight / 2 : 10;
    }
    else
    {
        auto font = getPopupMenuFont();

        // The font shrinks so that 1.3 times its height fits the standard item height.
        if (standardHeight > 0 && font.getHeight() > (float) standardHeight / 1.3f)
            font.setHeight ((float) standardHeight / 1.3f);

        idealHeight = standardHeight > 0 ? standardHeight : juce::roundToInt (font.getHeight() * 1.3f);
    }

    // Zero for the size box's menu, so that its minimum width (the box's) decides.
    idealWidth = options.getTargetScreenArea().getWidth();
}

void WindowSizeComboBoxLAF::preparePopupMenuWindow (juce::Component& window)
{
    // The window is marked not opaque so the corners outside the rounded background are left
    // unpainted. It is then shifted up by 1% of its own height.
    window.setOpaque (false);
    window.setTransform (juce::AffineTransform::translation (0.0f, -0.01f * (float) window.getHeight()));
}

int WindowSizeComboBoxLAF::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    // The options are ignored: the border is the one popups get without options.
    return getPopupMenuBorderSize();
}

void WindowSizeComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int,
                                          int, juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    size_t index = 0;

    // A disabled box always shows picture 0, drawn at half opacity below. An open menu or a
    // pressed button takes precedence over hovering.
    if (enabled)
    {
        if (box.isPopupActive() || isButtonDown)
            index = 2;
        else if (box.isMouseOver (true))
            index = 1;
    }

    if (pictures[index] != nullptr)
        pictures[index]->drawWithin (g, { 0.0f, 0.0f, (float) width, (float) height },
                                     juce::RectanglePlacement::stretchToFit, enabled ? 1.0f : 0.5f);
}

juce::Font WindowSizeComboBoxLAF::getComboBoxFont (juce::ComboBox& box)
{
    const float h = (float) box.getHeight();
    // The height less 10% above and below, times 0.9, makes the font 0.72 of the box's height: a
    // 30-high box gives 21.6.
    return getWindowSizeFont().withHeight (0.9f * juce::jmax (0.0f, h - 2.0f * 0.1f * h));
}

juce::Label* WindowSizeComboBoxLAF::createComboBoxTextBox (juce::ComboBox&)
{
    // The ComboBox takes ownership of the label returned here.
    return new WindowSizeLabel();
}

void WindowSizeComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label spans from 10% to 70% of the box's width, leaving the right part, where the
    // chevron is drawn, clear.
    label.setBounds ((int) (0.1 * box.getWidth()), 0, juce::jmax (0, (int) (0.6 * box.getWidth())), box.getHeight());
}

juce::PopupMenu::Options WindowSizeComboBoxLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    auto* editor = box.findParentComponentOfClass<juce::AudioProcessorEditor>();

    // A box with no editor above it opens its menu with default options.
    if (editor == nullptr)
        return {};

    // The box itself is the target: JUCE clips an empty target area to the editor's inside, and a point at the
    // box's right edge falls outside it, which opened the menu at the editor's top-left corner.
    return juce::PopupMenu::Options()
        .withMinimumWidth (box.getWidth())
        .withTargetComponent (&box)
        .withInitiallySelectedItem (box.getSelectedId())
        .withMaximumNumColumns (1)
        .withStandardItemHeight ((int) (0.8 * box.getHeight()))
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards)
        .withParentComponent (editor);
}

void WindowSizeComboBoxLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While the value is being edited, the text editor shows it; drawing it here too would show it
    // twice.
    if (label.isBeingEdited())
        return;

    const auto font = getWindowSizeFont().withHeight (0.6f * (float) label.getHeight());
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    g.setFont (font);
    g.setColour (juce::Colour (0xffd0d0d0));
    // As many lines as whole font heights fit in the area, and always at least one.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

//==============================================================================
WindowSizeLabel::WindowSizeLabel()
{
    setColour (juce::Label::textColourId, juce::Colour (0xffd0d0d0));
    setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x26ffffff));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffd0d0d0));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffd0d0d0));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    onEditorShow = [this]
    {
        if (auto* textEditor = getCurrentTextEditor())
        {
            // The user can type at most four characters, only digits and the percent sign. The
            // text editor is shifted left by half a percent of the label's width and down by 10%
            // of its height.
            textEditor->setInputRestrictions (4, "0123456789%");
            textEditor->setTopLeftPosition (textEditor->getX() + (int) (-0.005 * getWidth()),
                                            textEditor->getY() + (int) (0.1 * getHeight()));
        }
    };
}

//==============================================================================
void ComboBoxDisabledOverlay::paint (juce::Graphics& g)
{
    // Nothing is drawn without an outline or with no area to fill.
    if (outline.isEmpty() || getWidth() <= 0 || getHeight() <= 0)
        return;

    auto shape = outline;
    // The outline is stretched to the component's bounds without keeping its proportions.
    shape.applyTransform (shape.getTransformToScaleToFit (getLocalBounds().toFloat(), false));

    // The fill is clipped to the outline, so only the inside of the shape is darkened.
    g.reduceClipRegion (shape);
    g.fillAll (juce::Colour (0xa6000000));
}

} // namespace ZelkAudio
