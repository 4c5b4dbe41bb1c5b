#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZelkAudio::PluginNotifications
{
    /** The notification list's scroll bar: a dark rounded track and a grey thumb, both slimmer than the bar and
        pushed towards its far side, the thumb lighter under the mouse. */
    class ScrollbarLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                            bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                            bool isMouseDown) override;
    };
}
