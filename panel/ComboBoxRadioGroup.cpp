/*
 * Shows a combo box's items as text rows beside the picture of the selected item. resized splits
 * the height into one row per image and sizes the picture area from the first image's aspect.
 * getTextBox derives each row's text box from those rows, and paint writes the item texts and
 * draws the selected picture. Clicks select an item on the box asynchronously; the box's change
 * callback repaints.
 */
#include "ComboBoxRadioGroup.h"

#include <cmath>

namespace HushSwayMachineUI
{
    ComboBoxRadioGroup::ComboBoxRadioGroup (juce::ComboBox& box, juce::OwnedArray<juce::Drawable> itemImages)
        : comboBox (box),
          comboBoxWatch (&box),
          images (std::move (itemImages))
    {
        comboBox.addListener (this);
    }

    ComboBoxRadioGroup::~ComboBoxRadioGroup()
    {
        if (comboBoxWatch != nullptr)
            comboBox.removeListener (this);
    }

    void ComboBoxRadioGroup::resized()
    {
        rows.clearQuick();
        rows.minimiseStorageOverheads();

        const int n = images.size();

        // Without images, or with no first image, the rows stay empty and imageArea keeps its last
        // value.
        if (n == 0 || images[0] == nullptr)
            return;

        const int width = getWidth();
        const int height = getHeight();
        // Truncated: a height of 51 split over 2 rows gives 25 each, leaving the last pixel out of
        // every row.
        const int rowHeight = (int) ((float) height / (float) n);

        auto remaining = getLocalBounds();

        for (int i = 0; i < n; ++i)
            rows.add (remaining.removeFromTop (rowHeight).withWidth (width));

        // A picture without height has no aspect: it then gets no width rather than an infinite one.
        const auto pictureBounds = images[0]->getDrawableBounds().getSmallestIntegerContainer();
        // Picture width is the group's height times the picture's width over height, capped at the
        // group width; a 40 by 80 picture in a 50-pixel group gets 25.
        const int imageWidth = pictureBounds.getHeight() > 0
                                   ? juce::jmin (width,
                                                 (int) ((float) height
                                                        * ((float) pictureBounds.getWidth()
                                                           / (float) pictureBounds.getHeight())))
                                   : 0;

        // Other imageSide values leave imageArea untouched.
        if (imageSide == 0)
            imageArea = juce::Rectangle<int> (0, 0, imageWidth, height).toFloat();
        else if (imageSide == 1)
            imageArea = juce::Rectangle<int> (width - imageWidth, 0, imageWidth, height).toFloat();
    }

    juce::Rectangle<int> ComboBoxRadioGroup::getTextBox (int index) const
    {
        const auto row = juce::isPositiveAndBelow (index, rows.size()) ? rows.getReference (index)
                                                                        : juce::Rectangle<int>();
        // Example, 100 by 50 group, two 25-pixel rows, 25-wide picture on the left: inset 5, text
        // height 20, beside 30, so the boxes are 30 in and 70 wide, at y 0 and y 30.
        const float inset = (float) row.getHeight() * rowInsetFactor;
        const int textHeight = juce::jmax (0, row.getHeight() - (int) inset);
        const int beside = (int) ((float) getWidth() * imageGapFactor + imageArea.getWidth());

        int x = row.getX();
        int textWidth = row.getWidth();

        if (imageSide == 0)
        {
            // The offset is capped at the row's width, so the text width never goes negative.
            const int offset = juce::jmin (row.getWidth(), beside);
            x += offset;
            textWidth -= offset;
        }
        else if (imageSide == 1)
        {
            textWidth = juce::jmax (0, textWidth - beside);
        }

        // Each row's box moves down by its index times the inset: the upper text hugs the top of the stack and the
        // lower one its bottom.
        return { x, row.getY() + (int) (inset * (float) index), textWidth, textHeight };
    }

    void ComboBoxRadioGroup::paint (juce::Graphics& g)
    {
        const auto justification = imageSide == 0 ? juce::Justification::left : juce::Justification::right;

        // Loops over the box's items, not the rows; an item without a row gets the empty box at
        // the origin.
        for (int i = 0; i < comboBox.getNumItems(); ++i)
        {
            const auto box = getTextBox (i);
            g.setColour (textColour);
            g.setFont (textFont.withHeight (textHeightFactor * (float) box.getHeight()));
            g.drawText (comboBox.getItemText (i), box.toFloat(), justification, true);
        }

        const int selected = comboBox.getSelectedItemIndex();

        // images[selected] is null for an index beyond the images, so that item shows no picture.
        if (selected >= 0)
            if (auto* image = images[selected])
                image->drawWithin (g, imageArea, juce::RectanglePlacement::centred, 1.0f);
    }

    void ComboBoxRadioGroup::mouseUp (const juce::MouseEvent& e)
    {
        if (cycleMode)
        {
            const int count = comboBox.getNumItems();

            // Nothing to cycle through.
            if (count <= 0)
                return;

            // With no selection the index is -1, so the first click selects item 0; from the last
            // item it wraps to item 0.
            selectItemAt ((comboBox.getSelectedItemIndex() + 1) % count);
            return;
        }

        const auto position = e.getPosition();

        // Clicks outside every row, such as in the space left below the rows, select nothing.
        for (int i = 0; i < rows.size(); ++i)
        {
            if (rows.getReference (i).contains (position))
            {
                selectItemAt (i);
                // Repaints at once; the box's own change arrives later and repaints again.
                repaint();
                return;
            }
        }
    }

    void ComboBoxRadioGroup::selectItemAt (int index)
    {
        comboBox.setSelectedId (comboBox.getItemId (index), juce::sendNotificationAsync);
    }

    void ComboBoxRadioGroup::comboBoxChanged (juce::ComboBox*)
    {
        repaint();
    }
} // namespace HushSwayMachineUI
