#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace HushSwayMachineUI
{
    /** The items of a combo box shown as a small stack of text rows beside the picture of the selected item. A click
        selects the clicked row's item or, in cycle mode, the next item. The main panel shows the instability type
        ("Slow"/"Jitter") with it, as a two-lamp slide switch. */
    class ComboBoxRadioGroup : public juce::Component,
                               private juce::ComboBox::Listener
    {
    public:
        /** itemImages[i] is shown while item i is selected; the rows follow the images. The combo box must outlive the
            group or be destroyed only after it. */
        ComboBoxRadioGroup (juce::ComboBox& comboBox, juce::OwnedArray<juce::Drawable> itemImages);
        ~ComboBoxRadioGroup() override;

        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Where row i's text is written, in the group's coordinates; empty at the origin for a missing row. */
        juce::Rectangle<int> getTextBox (int index) const;
        /** Where the selected item's picture is drawn. */
        juce::Rectangle<float> getImageArea() const noexcept { return imageArea; }
        /** One row per image, top to bottom, as laid out by the last resize. */
        const juce::Array<juce::Rectangle<int>>& getRows() const noexcept { return rows; }

        /** 0: picture at the left, texts left-justified after it; 1: picture at the right, texts right-justified
            before it; other values: no picture area, right-justified texts over the whole row. */
        int imageSide = 0;
        /** Font of the item texts; its height is replaced when drawing. */
        juce::Font textFont;
        juce::Colour textColour { 0xff333333 };
        /** Font height as a fraction of a text box's height. */
        float textHeightFactor = 0.45f;
        /** Gap between picture and texts as a fraction of the group's width. */
        float imageGapFactor = 0.05f;
        /** Fraction of a row's height by which the text boxes shrink and spread apart. */
        float rowInsetFactor = 0.2f;
        /** True: any click selects the next item, wrapping round. False: a click selects the clicked row. */
        bool cycleMode = false;

    private:
        void comboBoxChanged (juce::ComboBox* changed) override;
        void selectItemAt (int index);

        juce::ComboBox& comboBox;
        juce::Component::SafePointer<juce::ComboBox> comboBoxWatch;
        juce::OwnedArray<juce::Drawable> images;
        juce::Rectangle<float> imageArea;
        juce::Array<juce::Rectangle<int>> rows;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxRadioGroup)
    };
} // namespace HushSwayMachineUI
