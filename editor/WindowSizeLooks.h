#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace ZelkAudio
{

/** The window-size panel's one font: the embedded Roboto Regular, slightly spaced. Copy it and set a height. */
const juce::Font& getWindowSizeFont();

/** Radio-style look for the panel's "Dynamic" and "Fixed" toggles: a ring with a dot that grows and shrinks with
    hover and press, then the button's name. */
class WindowSizeRadioButtonLAF : public juce::LookAndFeel_V4
{
public:
    WindowSizeRadioButtonLAF();
    ~WindowSizeRadioButtonLAF() override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

private:
    // Off normal, off highlighted, off down, on normal, on highlighted, on down.
    std::array<std::unique_ptr<juce::Drawable>, 6> pictures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowSizeRadioButtonLAF)
};

/** Tooltips for the panel's two toggles only, drawn dark with centred Roboto text inside the editor. */
class WindowSizeTooltips : public juce::TooltipWindow,
                           private juce::LookAndFeel_V4
{
public:
    /** The tooltips appear inside parent (the editor) after JUCE's usual delay. */
    explicit WindowSizeTooltips (juce::Component* parent);
    ~WindowSizeTooltips() override;

    juce::String getTipFor (juce::Component& component) override;
    /** Beside the mouse, on the side away from the parent area's centre, kept inside the parent area. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> position,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    /** The text of a tooltip laid out in the panel's font. */
    static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowSizeTooltips)
};

/** Look of the panel's size box: a framed box with a chevron, and a dark rounded menu that opens upwards inside
    the editor. */
class WindowSizeComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    WindowSizeComboBoxLAF();
    ~WindowSizeComboBoxLAF() override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;
    void preparePopupMenuWindow (juce::Component& window) override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options& options) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    /** A fresh copy of the box's grey picture (frame and chevron), whose outline stands for a disabled box. */
    static std::unique_ptr<juce::Drawable> createDisabledPicture();

private:
    // Grey with the chevron up, light with the chevron up, light with the chevron down.
    std::array<std::unique_ptr<juce::Drawable>, 3> pictures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowSizeComboBoxLAF)
};

/** The size box's text box: light text on nothing, at most four characters of digits and "%" when typing. */
class WindowSizeLabel : public juce::Label
{
public:
    WindowSizeLabel();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowSizeLabel)
};

/** Stands for the hidden size box while "Dynamic" is chosen: its outline filled dark and translucent. */
class ComboBoxDisabledOverlay : public juce::Component
{
public:
    ComboBoxDisabledOverlay() = default;

    void paint (juce::Graphics& g) override;

    /** The shape to darken, in any coordinates; it is stretched over the overlay. */
    juce::Path outline;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxDisabledOverlay)
};

} // namespace ZelkAudio
