#pragma once

#include "WindowFrames.h"

#include <optional>
#include <string>

namespace ZelkAudio
{
    /** Reads a window's frame from the X server over a connection of its own, opened on first use: from the
        frame extents a window manager publishes (_NET_FRAME_EXTENTS), or else from the frame window the window
        manager put the window into. Only reads; errors of the server make the answer empty. */
    class X11WindowFrames : public WindowFrames
    {
    public:
        X11WindowFrames();
        ~X11WindowFrames() override;

        std::optional<Placement> find (void* nativeWindow) override;

        /** The display to open for the DISPLAY variable's value (null when unset): nothing when it names none. */
        static std::optional<std::string> displayToOpen (const char* variable);

        /** The widest and tallest a frame may be beyond its window. Anything larger is not a frame (a virtual root
            window, say), and no placement is given. */
        static constexpr int largestFrameMargin = 256;

    private:
        void* display = nullptr;
        bool connectionFailed = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (X11WindowFrames)
    };
} // namespace ZelkAudio
