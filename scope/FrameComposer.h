#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <vector>

namespace ZelkAudio::Oscilloscope
{
    /** The scope display's picture, kept as one opaque image of the display's size: the layers that never move
        (black, the parent's picture, the background, the shine) composed once, and the traces blended in between
        them at every refresh. It tells which pixels a refresh changed, so the display repaints those and no more:
        a refresh costs the window system in proportion to the area it sends. */
    class FrameComposer
    {
    public:
        /** What the still layers are made of; the pictures narrower than a few pixels are placeholders and not
            drawn. */
        struct Layers
        {
            juce::Rectangle<int> bounds, traceBounds;
            juce::Image parent, background, foreground;
        };

        FrameComposer() = default;

        /** True when the still layers were composed from these pictures at these bounds. */
        bool isComposedFrom (const Layers& layers) const noexcept;
        /** Composes the still layers again (only the trace bounds when nothing else changed) and leaves the
            frame without traces. */
        void composeStillLayers (const Layers& layers);

        /** Blends the traces into the frame within area (clipped to the trace bounds): the traces image at the size
            of the trace bounds, its column width - oldestColumns shown at the left edge ("Free" scrolls the
            picture so the oldest part, ahead of the cursor, comes first; 0 shows it as drawn). Returns the smallest
            rectangle holding every pixel that changed (empty when none did), or nothing when the traces do not
            have the size of the trace bounds. An invalid traces image shows no traces. */
        std::optional<juce::Rectangle<int>> blendTraces (juce::Rectangle<int> area, const juce::Image& traces,
                                                         int oldestColumns);
        /** For traces of another size than the trace bounds: the whole frame again, the traces drawn by drawTraces
            between the backdrop and the shine. */
        void composeWithScaledTraces (const std::function<void (juce::Graphics&)>& drawTraces);

        /** The picture as paint shows it. */
        const juce::Image& getImage() const noexcept { return frame; }
        bool isValid() const noexcept { return frame.isValid(); }
        juce::Rectangle<int> getTraceBounds() const noexcept { return composedFrom.traceBounds; }

    private:
        struct Sources
        {
            juce::Rectangle<int> bounds, traceBounds;
            const void* parent = nullptr;
            const void* background = nullptr;
            const void* foreground = nullptr;

            bool sameStillPictures (const Sources& other) const noexcept;
            bool operator== (const Sources& other) const noexcept;
        };

        static Sources sourcesOf (const Layers& layers) noexcept;

        // Black, the parent's picture and the background: what the traces lie on.
        juce::Image backdrop;
        // The foreground scaled to the display, premultiplied.
        juce::Image shine;
        // The backdrop with the shine on top: the whole picture without traces.
        juce::Image stillFrame;
        // What paint shows.
        juce::Image frame;
        Sources composedFrom;
        bool scaledTracesShown = false;
        // Per row of the frame: whether it may differ from the still picture.
        std::vector<char> rowsShowingTraces;
        // One row of the trace bounds, composed here before it is compared with the frame.
        std::vector<juce::uint8> rowScratch;
    };
}
