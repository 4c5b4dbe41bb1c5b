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

        if (const auto* constrainer = editor.getConstrainer())
            minimum = { constrainer->getMinimumWidth(), constrainer->getMinimumHeight() };

        bounds = fitted (bounds, { room.getWidth(), room.getHeight() }, minimum);

        // The constrainer centres a size it widened or heightened on the old one, which can leave the editor's
        // top left outside the window; one below the smallest size keeps it at the window's top left.
        if (! room.isEmpty())
            bounds.setPosition (juce::jlimit (0, juce::jmax (0, room.getWidth() - bounds.getWidth()), bounds.getX()),
                                juce::jlimit (0, juce::jmax (0, room.getHeight() - bounds.getHeight()), bounds.getY()));
    }

    editor.setBounds (bounds);
}

juce::Rectangle<int> HostWindowFit::fitted (juce::Rectangle<int> bounds, juce::Point<int> room, juce::Point<int> minimum)
{
    if (room.x <= 0 || room.y <= 0 || bounds.isEmpty() || (bounds.getWidth() <= room.x && bounds.getHeight() <= room.y))
        return bounds;

    const auto scale = juce::jmin ((double) room.x / bounds.getWidth(), (double) room.y / bounds.getHeight());
    // Whole pixels of a scale that may land a hair below an exact pixel count.
    const auto pixels = [scale] (int length) { return (int) std::floor (length * scale + 1.0e-6); };

    return bounds.withSize (juce::jmax (minimum.x, pixels (bounds.getWidth())),
                            juce::jmax (minimum.y, pixels (bounds.getHeight())));
}

bool HostWindowFit::isResizeCornerDragged() const
{
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr && child->isMouseButtonDown())
            return true;

    return false;
}

} // namespace ZelkAudio
