#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

namespace ZelkAudio
{
    /** Tells where the window manager has put a top-level window and its frame, in the screen's physical pixels.
        A window manager places a window's frame, not the window, at the position a move or resize request names,
        so a program that asks for its window's own position moves it by the frame's title bar and border; knowing
        the frame lets the window handler ask in the window manager's terms. Behind an interface so that tests can
        stand in for the window system. */
    class WindowFrames
    {
    public:
        /** A managed top-level window. */
        struct Placement
        {
            /** The window's own area on the screen (without the frame). */
            juce::Rectangle<int> window;
            /** The position a request must name for the window manager to leave the frame where it is. */
            juce::Point<int> frameOrigin;
            /** The frame's whole area, the window included; empty when only its origin is known. */
            juce::Rectangle<int> frame {};

            /** The frame's area, or, when only its origin is known, from there to the window's bottom right. */
            juce::Rectangle<int> frameArea() const
            {
                return ! frame.isEmpty() ? frame
                                         : juce::Rectangle<int>::leftTopRightBottom (frameOrigin.x, frameOrigin.y,
                                                                                     window.getRight(), window.getBottom());
            }
        };

        virtual ~WindowFrames() = default;

        /** Where the window with this native handle and its frame are; empty when no window manager manages it (a
            window embedded in a host's window, or no window manager running) or when the window system cannot
            tell. */
        virtual std::optional<Placement> find (void* nativeWindow) = 0;

        /** The running window system's own answer. */
        static std::unique_ptr<WindowFrames> createDefault();

    protected:
        WindowFrames() = default;

    private:
        JUCE_DECLARE_NON_COPYABLE (WindowFrames)
    };
} // namespace ZelkAudio
