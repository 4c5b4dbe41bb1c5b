#include "tests/editor/EditorTestSupport.h"
#include "tests/platform/FakeWindowFrames.h"

#include "editor/WindowPlacement.h"
#include "support/TolerateXErrors.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib's event name would hide the toolkit's class of the same name.
#undef KeyPress

using namespace hush::test;
using ZelkAudio::WindowPlacement;
using Placement = ZelkAudio::WindowFrames::Placement;

// A window with the window manager's title bar (the Standalone's with a native one): the toolkit learns the frame
// from the window's _NET_FRAME_EXTENTS when it next moves or resizes the window, and takes it off every request
// from then on. No window manager runs here; the test plays its part, publishing the extents and telling where the
// frame stands, so nothing races the toolkit.
TEST (WindowPlacementOfANativeFrame, AMoveThatTeachesTheToolkitTheFrameLeavesTheFrameWhereItStands)
{
    tolerateXErrors();
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "needs an X display";

    juce::Component window, editor;
    window.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 400, 300);
    window.setBounds (200, 150, 400, 300);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    dispatchFor (100);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_FALSE (peer->getFrameSizeIfPresent()) << "a frame known before any window manager published one";

    // The window manager has framed the window (a title bar of 27 pixels, a border of 2) since the toolkit last
    // asked for anything, and the toolkit has not yet read the news.
    const auto nativeWindow = (::Window) peer->getNativeHandle();
    const long extents[] = { 2, 2, 27, 2 }; // left, right, top, bottom
    XChangeProperty (display, nativeWindow, XInternAtom (display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (extents), 4);
    XSync (display, False);

    WindowPlacement placement (std::make_unique<FakeWindowFrames> ([] (juce::Rectangle<int> area)
    {
        return Placement { area, area.getPosition() - juce::Point<int> (2, 27),
                           juce::BorderSize<int> (27, 2, 2, 2).addedTo (area) };
    }));

    // Our move asks for the frame's place and teaches the toolkit the frame on the way.
    placement.holdPosition (editor);

    ASSERT_TRUE (peer->getFrameSizeIfPresent());
    EXPECT_EQ (window.getScreenPosition().toString(), "200, 150") << "where the window stands inside its frame";

    // The resize that follows names the frame's place again: the window manager leaves the frame where it is.
    window.setSize (500, 300);
    // A question the toolkit asks the display server reaches it after every request the toolkit queued before it.
    peer->contains ({ 1, 1 }, false);
    ::Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates (display, nativeWindow, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    EXPECT_EQ (juce::Point<int> (x, y).toString(), "198, 123") << "the place the toolkit asked for";

    XCloseDisplay (display);
}
