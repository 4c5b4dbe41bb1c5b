/*
 * Shows a combo box's items as a column of toggle buttons, one per item, made once at construction
 * from the box's items. ButtonLAF draws each button's state art and writes the item name over it;
 * its aspect gives the button height in resized. A click lights its button at once and selects the
 * item asynchronously, while comboBoxChanged moves the lit button whenever the box's selection
 * changes. The SafePointer lets the destructor skip unregistering from a box that is already gone.
 */
#include "ComboBoxButtonList.h"

namespace HushSwayMachineUI
{
    ComboBoxButtonList::ButtonLAF::ButtonLAF (Initializer art)
        : DrawableButtonLAF (nullptr,
                             std::move (art.offNormal),
                             std::move (art.offHover),
                             std::move (art.offClick),
                             nullptr,
                             std::move (art.onNormal),
                             std::move (art.onHover),
                             std::move (art.onClick))
    {
    }

    ComboBoxButtonList::ButtonLAF::~ButtonLAF() = default;

    // Scans the first row of drawables in order and takes the first one with positive width; a 200
    // by 100 drawing gives 0.5.
    float ComboBoxButtonList::ButtonLAF::getButtonAspect() const
    {
        for (const auto& drawable : drawables[0])
        {
            if (drawable == nullptr)
                continue;

            const auto bounds = drawable->getDrawableBounds();

            if (bounds.getWidth() > 0.0f)
                return bounds.getHeight() / bounds.getWidth();
        }

        return 0.5f;
    }

    void ComboBoxButtonList::ButtonLAF::drawButtonOverlay (juce::Graphics& g,
                                                           juce::ToggleButton& button,
                                                           bool highlighted,
                                                           bool down,
                                                           juce::Rectangle<float> bounds)
    {
        const int toggle = button.getToggleState() ? 1 : 0;

        g.setFont (textFont.withHeight (bounds.getHeight() * textHeightFactor));
        // A disabled button writes its text at half alpha.
        g.setColour (textColours[toggle].withAlpha ((juce::uint8) (button.isEnabled() ? 0xff : 0x80)));

        // Indexes the offset tables: pressed 0, hovered 1, otherwise 2.
        const int press = down ? 0 : highlighted ? 1 : 2;
        const float w = bounds.getWidth();

        // Both offsets are multiplied by the width, so the vertical shift too grows with the
        // button's width.
        g.drawText (button.getName(),
                    bounds.withPosition (bounds.getX() + textOffsetX[toggle][press] * w,
                                         bounds.getY() + textOffsetY[toggle][press] * w),
                    juce::Justification::centred,
                    true);
    }

    ComboBoxButtonList::ComboBoxButtonList (juce::ComboBox& box, ButtonLAF::Initializer art)
        : buttonLAF (std::move (art)),
          comboBox (box),
          comboBoxWatch (&box)
    {
        comboBox.addListener (this);

        // Button i is tied to item index i; items added to the box later get no button.
        for (int i = 0; i < comboBox.getNumItems(); ++i)
        {
            auto* button = buttons.add (new ZelkAudio::ThreadSafeButton (comboBox.getItemText (i)));
            addAndMakeVisible (button);
            button->setLookAndFeel (&buttonLAF);
            button->onClick = [this, i] { buttonClicked (i); };
        }

        // Lights the button of the box's current selection from the start.
        comboBoxChanged (&comboBox);
    }

    ComboBoxButtonList::~ComboBoxButtonList()
    {
        // If the box is already destroyed the pointer is null and it is not touched.
        if (comboBoxWatch != nullptr)
            comboBox.removeListener (this);

        // Detaches every button from buttonLAF so none keeps pointing at the look after the list
        // goes.
        for (auto* button : buttons)
            button->setLookAndFeel (nullptr);
    }

    void ComboBoxButtonList::paint (juce::Graphics&)
    {
    }

    // Lays the buttons out as a column of items as wide as the list and aspect times that high;
    // flex shrink 1 lets them shrink when the column is too short, and spaceAround spreads any
    // spare height. Example: width 100 and aspect 0.4 give 40-pixel buttons; three in 200 pixels
    // leave 80 spare pixels, about 13 above and below each.
    void ComboBoxButtonList::resized()
    {
        const float width = (float) getWidth();
        const float aspect = buttonLAF.getButtonAspect();

        juce::FlexBox column;
        column.flexDirection = juce::FlexBox::Direction::column;
        column.flexWrap = juce::FlexBox::Wrap::noWrap;
        column.alignContent = juce::FlexBox::AlignContent::spaceAround;
        column.alignItems = juce::FlexBox::AlignItems::center;
        column.justifyContent = juce::FlexBox::JustifyContent::spaceAround;

        for (auto* button : buttons)
            column.items.add (juce::FlexItem (*button).withWidth (width).withHeight (aspect * width).withFlex (0.0f, 1.0f));

        column.performLayout (juce::Rectangle<float> (0.0f, 0.0f, width, (float) getHeight()));
    }

    void ComboBoxButtonList::comboBoxChanged (juce::ComboBox*)
    {
        const int selected = comboBox.getSelectedItemIndex();

        // With no selection the lit button is left as it was.
        if (selected < 0)
            return;

        for (int j = 0; j < buttons.size(); ++j)
            buttons[j]->setToggleState (j == selected, juce::dontSendNotification);
    }

    // The item is chosen by the id of item index, so the box's ids need not match indices.
    void ComboBoxButtonList::buttonClicked (int index)
    {
        // The button toggled itself before this runs; a click on the lit button must leave it lit.
        for (int j = 0; j < buttons.size(); ++j)
            buttons[j]->setToggleState (j == index, juce::dontSendNotification);

        // The combo box and its parameter follow in a later message; the buttons already show the choice.
        comboBox.setSelectedId (comboBox.getItemId (index), juce::sendNotificationAsync);
    }
} // namespace HushSwayMachineUI
