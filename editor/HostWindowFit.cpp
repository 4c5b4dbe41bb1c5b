#include "editor/HostWindowFit.h"

#include <cmath>

namespace ZelkAudio
{

HostWindowFit::HostWindowFit (juce::AudioProcessorEditor& editorToFit)
    : juce::Component::Positioner (editorToFit), editor (editorToFit)
{
}

void HostWindowFit::applyNewBounds (const juce::Rectangle<int>& newBounds)
{
    auto bounds = newBounds;
    auto* parent = editor.getParentComponent();

    if (parent != nullptr && ! isResizeCornerDragged())
    {
        // In the editor's own units: the host may scale it.
        const auto room = editor.getLocalArea (parent, parent->getLocalBounds());
        juce::Point<int> minimum;
        double aspect = 0.0;

        if (const auto* constrainer = editor.getConstrainer())
        {
            minimum = { constrainer->getMinimumWidth(), constrainer->getMinimumHeight() };
            aspect = constrainer->getFixedAspectRatio();
        }

        bounds = fitted (bounds, { room.getWidth(), room.getHeight() }, minimum, aspect);

        // The constrainer centres a size it widened or heightened on the old one, which can leave the editor's
        // top left outside the window; one below the smallest size keeps it at the window's top left.
        if (! room.isEmpty())
            bounds.setPosition (juce::jlimit (0, juce::jmax (0, room.getWidth() - bounds.getWidth()), bounds.getX()),
                                juce::jlimit (0, juce::jmax (0, room.getHeight() - bounds.getHeight()), bounds.getY()));
    }

    editor.setBounds (bounds);
}

juce::Rectangle<int> HostWindowFit::fitted (juce::Rectangle<int> bounds, juce::Point<int> room, juce::Point<int> minimum,
                                            double aspect)
{
    if (room.x <= 0 || room.y <= 0 || bounds.isEmpty() || (bounds.getWidth() <= room.x && bounds.getHeight() <= room.y))
        return bounds;

    const auto scale = juce::jmin ((double) room.x / bounds.getWidth(), (double) room.y / bounds.getHeight());
    // Whole pixels of a scale that may land a hair below an exact pixel count.
    const auto pixels = [scale] (int length) { return (int) std::floor (length * scale + 1.0e-6); };
    auto width = pixels (bounds.getWidth()), height = pixels (bounds.getHeight());

    // The side the room limits spans it; the other gets the length the aspect gives it, rounded as the constrainer
    // rounds it. Scaled from a size the constrainer had already rounded, it came out up to two pixels off the
    // panel's shape, and a host's window of exactly the editor's size then shrank the editor again.
    if (aspect > 0.0)
    {
        if (width == room.x)
            height = juce::jmin (room.y, juce::roundToInt (width / aspect));
        else if (height == room.y)
            width = juce::jmin (room.x, juce::roundToInt (height * aspect));
    }

    return bounds.withSize (juce::jmax (minimum.x, width), juce::jmax (minimum.y, height));
}

juce::Point<int> HostWindowFit::largestInside (juce::Point<int> room, juce::Point<int> minimum, juce::Point<int> maximum,
                                               double aspect)
{
    auto size = room;

    if (maximum.x > 0)
        size.x = juce::jmin (size.x, maximum.x);

    if (maximum.y > 0)
        size.y = juce::jmin (size.y, maximum.y);

    // Rounded as the constrainer rounds the side it derives, so that a room of exactly the editor's size (a window
    // the editor's own resizing shaped) keeps the editor as it is.
    if (aspect > 0.0)
    {
        if (const auto height = juce::roundToInt (size.x / aspect); height <= size.y)
            size.y = height;
        else
            size.x = juce::jmin (size.x, juce::roundToInt (size.y * aspect));
    }

    return { juce::jmax (minimum.x, size.x), juce::jmax (minimum.y, size.y) };
}

bool HostWindowFit::isResizeCornerDragged() const
{
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr && child->isMouseButtonDown())
            return true;

    return false;
}

} // namespace ZelkAudio
