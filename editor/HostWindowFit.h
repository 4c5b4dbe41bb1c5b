#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ZelkAudio
{

/** Keeps an editor that a wrapper sizes to the host's window inside that window. JUCE's LV2 wrapper hands the editor
    the size of the host's window through the editor's constrainer, which keeps the aspect ratio by widening or
    heightening the editor past the window; this takes the largest size of the same aspect that fits instead. A drag
    of the editor's own resize corner keeps what the constrainer made of it, so that it can still grow the window. */
class HostWindowFit : public juce::Component::Positioner
{
public:
    explicit HostWindowFit (juce::AudioProcessorEditor& editor);

    /** Applies the constrained bounds, shrunk to fit inside the parent and moved into it, unless the resize corner
        is being dragged. */
    void applyNewBounds (const juce::Rectangle<int>& newBounds) override;

    /** bounds, or, when it reaches past room, the largest size of its aspect inside room, but never below minimum:
        the side the room limits spans it, and with a fixed aspect (width / height, when above 0) the other side is
        the one the aspect gives, rounded as the constrainer rounds it. An empty room takes anything. */
    static juce::Rectangle<int> fitted (juce::Rectangle<int> bounds, juce::Point<int> room, juce::Point<int> minimum,
                                        double aspect = 0.0);
    /** The largest size inside room (both sides above 0) of the aspect (width / height; 0 or below keeps the
        room's own), no larger than maximum and no smaller than minimum: the side the room limits spans it, the
        other is the length the aspect gives it, rounded as the constrainer rounds it. */
    static juce::Point<int> largestInside (juce::Point<int> room, juce::Point<int> minimum, juce::Point<int> maximum,
                                           double aspect);

private:
    bool isResizeCornerDragged() const;

    juce::AudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostWindowFit)
};

} // namespace ZelkAudio
