/*
 * Paints the scroll bar as a rounded track with a thumb drawn over it, both shrunk by fractions of
 * the bar's thickness and length.
 */
#include "ScrollbarLAF.h"

namespace ZelkAudio::PluginNotifications
{
    void ScrollbarLAF::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                      bool vertical, int thumbStart, int thumbSize, bool isMouseOver, bool)
    {
        const int thickness = vertical ? width : height;
        const int length = vertical ? height : width;
        const float cornerRadius = 0.37f * (float) thickness;

        const int across = (int) (0.125f * (float) thickness);
        const int along = (int) (0.05f * (float) length);
        // Example, vertical bar 16 wide and 200 high: across 2, along 10, shift 3, so the track is
        // drawn 5 in from the left and 10 from the top, 12 wide and 180 high.
        const int shift = (int) (0.2f * (float) thickness);

        const int insetX = vertical ? across + shift : along;
        const int insetY = vertical ? along : across + shift;
        const int shrinkX = 2 * (vertical ? across : along);
        const int shrinkY = 2 * (vertical ? along : across);

        auto fill = [&] (int bx, int by, int bw, int bh)
        {
            // jmax keeps a thumb shorter than twice the inset from getting a negative size.
            g.fillRoundedRectangle ((float) (bx + insetX), (float) (by + insetY), (float) juce::jmax (0, bw - shrinkX),
                                    (float) juce::jmax (0, bh - shrinkY), cornerRadius);
        };

        g.setColour (juce::Colour (0xff393939));
        fill (x, y, width, height);

        // The thumb uses the same insets as the track, so it sits on the track's line.
        g.setColour (juce::Colour (isMouseOver ? 0xff757575 : 0xff535353));

        if (vertical)
            fill (x, thumbStart, width, thumbSize);
        else
            fill (thumbStart, y, thumbSize, height);
    }
}
