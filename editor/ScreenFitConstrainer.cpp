#include "editor/ScreenFitConstrainer.h"

namespace ZelkAudio
{

void ScreenFitConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                        const juce::Rectangle<int>& limits, bool isStretchingTop,
                                        bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    // A wrapper's window that holds the editor in a component of its own asks the editor to fill that component
    // from where it stands (the Standalone's, below its notice bar) whenever the window changes size, and the
    // limits are then that component's size.
    if (fitToWindow && ! limits.isEmpty() && bounds.getBottomRight() == limits.getBottomRight()
        && (bounds.getWidth() != previousBounds.getWidth() || bounds.getHeight() != previousBounds.getHeight()))
    {
        if (const auto size = fitToWindow (bounds, previousBounds))
        {
            bounds.setSize (size->x, size->y);
            return;
        }
    }

    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);

    if (! fitToScreen || bounds.isEmpty())
        return;

    const auto fitted = fitToScreen ({ bounds.getWidth(), bounds.getHeight() }, isStretchingLeft, isStretchingTop);

    if (! fitted.has_value())
        return;

    bounds.setSize (fitted->x, fitted->y);

    // A move that asks for a size too (no edge dragged) goes where it asks.
    if (! (isStretchingTop || isStretchingLeft || isStretchingBottom || isStretchingRight))
        return;

    // The room was measured from the edges that stay: the far edges when the left or the top is dragged, else the
    // window's left and top, also along the side that only the aspect changes (which the toolkit would centre).
    bounds.setPosition (isStretchingLeft ? previousBounds.getRight() - fitted->x : previousBounds.getX(),
                        isStretchingTop ? previousBounds.getBottom() - fitted->y : previousBounds.getY());
}

} // namespace ZelkAudio
