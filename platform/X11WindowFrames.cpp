#include "platform/X11WindowFrames.h"

#include "platform/X11Support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>


namespace ZelkAudio
{

namespace
{
    using X11Support::ScopedErrorTrap;
    using X11Support::readProperty;

    // The window's inside on the screen; border, when given, receives the width of the border the server draws
    // round it (twm gives its frames one).
    std::optional<juce::Rectangle<int>> screenArea (::Display* display, ::Window window, ::Window root,
                                                    int* border = nullptr)
    {
        ::Window ignoredRoot = 0, child = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, borderWidth = 0, depth = 0;

        if (! XGetGeometry (display, window, &ignoredRoot, &x, &y, &width, &height, &borderWidth, &depth)
            || ! XTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child))
            return {};

        if (border != nullptr)
            *border = (int) borderWidth;

        return juce::Rectangle<int> (x, y, (int) width, (int) height);
    }

    // The ancestor just below the root: the window manager's frame, or the window itself when nothing reparented it.
    std::optional<::Window> outermostWindow (::Display* display, ::Window window, ::Window& root)
    {
        // Frames nest a few windows deep at most; a longer chain is not a window manager's.
        for (int depth = 0; depth < 16; ++depth)
        {
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;

            if (! XQueryTree (display, window, &root, &parent, &children, &count))
                return {};

            if (children != nullptr)
                XFree (children);

            if (parent == root || parent == 0)
                return window;

            window = parent;
        }

        return {};
    }
}

std::unique_ptr<WindowFrames> WindowFrames::createDefault()
{
    return std::make_unique<X11WindowFrames>();
}

X11WindowFrames::X11WindowFrames() = default;

std::optional<std::string> X11WindowFrames::displayToOpen (const char* variable)
{
    // The server the toolkit talks to, named by the same variable. Without it the toolkit falls back to display 0,
    // which can be any other user's or test's server: no frame is read from there, the windows are placed without.
    if (variable == nullptr || *variable == 0)
        return {};

    return std::string (variable);
}

X11WindowFrames::~X11WindowFrames()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<::Display*> (display));
}

std::optional<WindowFrames::Placement> X11WindowFrames::find (void* nativeWindow)
{
    auto* x = nativeWindow != nullptr ? X11Support::connectOnce (display, connectionFailed) : nullptr;

    if (x == nullptr)
        return {};

    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;
    const ScopedErrorTrap trap (x);

    // A window manager marks each top-level window it manages; a window embedded in a host's window, or any
    // window without a window manager, has no mark and is left alone.
    const auto state = readProperty (x, window, "WM_STATE", 0, 1);

    if (! state.has_value() || (*state)[0] == WithdrawnState)
        return {};

    ::Window root = 0;
    const auto outermost = outermostWindow (x, window, root);

    if (! outermost.has_value())
        return {};

    const auto area = screenArea (x, window, root);

    if (! area.has_value() || trap.anyError())
        return {};

    Placement placement { *area, area->getPosition() };

    // A window manager that publishes its frame's extents reads requests against them.
    if (const auto extents = readProperty (x, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4))
    {
        const auto left = (int) (*extents)[0], right = (int) (*extents)[1];
        const auto top = (int) (*extents)[2], bottom = (int) (*extents)[3];

        for (const auto margin : { left, right, top, bottom })
            if (margin < 0 || margin > largestFrameMargin)
                return {};

        placement.frameOrigin = area->getPosition() - juce::Point<int> (left, top);
        placement.frame = juce::BorderSize<int> (top, left, bottom, right).addedTo (*area);
        return trap.anyError() ? std::nullopt : std::optional<Placement> (placement);
    }

    // Otherwise the frame window's own origin (inside its border) is what the window manager places.
    int border = 0;
    const auto frame = screenArea (x, *outermost, root, &border);

    if (! frame.has_value() || trap.anyError() || ! frame->contains (*area)
        || frame->getWidth() - area->getWidth() > largestFrameMargin
        || frame->getHeight() - area->getHeight() > largestFrameMargin || border < 0 || border > largestFrameMargin)
        return {};

    placement.frameOrigin = frame->getPosition();
    placement.frame = frame->expanded (border);
    return placement;
}

} // namespace ZelkAudio
