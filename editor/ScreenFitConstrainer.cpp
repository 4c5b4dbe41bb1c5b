#include "editor/ScreenFitConstrainer.h"

namespace ZelkAudio
{

void ScreenFitConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                        const juce::Rectangle<int>& limits, bool isStretchingTop,
                                        bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);

    if (! fitToScreen || bounds.isEmpty())
        return;

    const auto fitted = fitToScreen ({ bounds.getWidth(), bounds.getHeight() }, isStretchingLeft, isStretchingTop);

    if (fitted == juce::Point<int> (bounds.getWidth(), bounds.getHeight()))
        return;

    // The edges the drag does not move stay where they are.
    const auto right = bounds.getRight(), bottom = bounds.getBottom();
    bounds.setSize (fitted.x, fitted.y);

    if (isStretchingLeft)
        bounds.setX (right - fitted.x);

    if (isStretchingTop)
        bounds.setY (bottom - fitted.y);
}

} // namespace ZelkAudio
