#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace ZelkPresetMenu
{
    /** A small icon button inside the preset bar's name field: one icon at rest, another while the mouse is over
        it. The icon sits inset by a share of the height; the button's pressed and toggled states are not shown. */
    class PresetIconButton : public juce::ToggleButton
    {
    public:
        ~PresetIconButton() override;

        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

        /** Where the icon is drawn in a button of this size: inset by 0.23 of the height on every side. */
        juce::Rectangle<float> iconArea() const;

        std::unique_ptr<juce::Drawable> normalIcon;
        std::unique_ptr<juce::Drawable> hoverIcon;
        std::atomic<bool> hovered { false };

    protected:
        PresetIconButton (const char* normalIconName, const char* hoverIconName);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetIconButton)
    };

    /** Opens the "Save Preset" dialog (the bar sets what a click does). */
    class SavePresetButton : public PresetIconButton
    {
    public:
        SavePresetButton();
    };

    /** Shows the presets folder in the file manager (the bar sets what a click does). */
    class ManagePresetsButton : public PresetIconButton
    {
    public:
        ManagePresetsButton();
    };
}
