#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZelkAudio
{

/** The editor's size limits and aspect ratio, and then the room its window has on its screen: a drag of the resize
    corner or of the window's border stops where the window would reach past the usable area. The window handler
    gives the editor one, and tells it that room. */
class ScreenFitConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    /** Given the size the limits allow, and whether the left and top edges are the ones that move, returns the
        size to take instead; the size itself when it fits. */
    using FitToScreen = std::function<juce::Point<int> (juce::Point<int> size, bool movingLeft, bool movingTop)>;

    ScreenFitConstrainer() = default;

    /** Set by the window handler; none leaves the limits and the aspect ratio alone. */
    FitToScreen fitToScreen;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenFitConstrainer)
};

} // namespace ZelkAudio
