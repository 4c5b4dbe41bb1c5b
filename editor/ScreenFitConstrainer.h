#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace ZelkAudio
{

/** The editor's size limits and aspect ratio, and then the room its window has on its screen: a drag of the resize
    corner or of the window's border stops where the window would reach past the usable area. The edges across from
    those dragged stay, and so does the window's left edge while the top or bottom border alone is dragged (its top
    edge for a side border): the aspect changes the other side from there, as the Standalone's window has it. A
    request that drags no edge goes where it asks. A window that asks the editor to fill the room it holds for it
    (given a size by the window manager) is answered by fitToWindow instead. The window handler gives the editor
    one, and tells it that room. */
class ScreenFitConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    /** Given the size the limits allow, and whether the left and top edges are the ones that move, returns the
        size to take instead (the size itself when it fits); nothing for a window that is not kept on its screen. */
    using FitToScreen = std::function<std::optional<juce::Point<int>> (juce::Point<int> size, bool movingLeft,
                                                                       bool movingTop)>;

    /** Given the area a window holding the editor asks it to fill (from where it stands to the far corner of the
        window's room for it, of a size nobody dragged to: the size the window manager gave that window) and the
        bounds the editor had, returns the size to take there; nothing leaves the request to the limits, the
        aspect ratio and fitToScreen. */
    using FitToWindow = std::function<std::optional<juce::Point<int>> (juce::Rectangle<int> area,
                                                                       juce::Rectangle<int> previous)>;

    ScreenFitConstrainer() = default;

    /** Set by the window handler; none leaves the limits and the aspect ratio alone. */
    FitToScreen fitToScreen;
    /** Set by the window handler; none treats a window's request like any other. */
    FitToWindow fitToWindow;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenFitConstrainer)
};

} // namespace ZelkAudio
