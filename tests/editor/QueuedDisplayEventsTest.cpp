// The display server tells the toolkit of a window's new size in an event. A request of the toolkit's own that waits
// for an answer reads such an event off the connection into Xlib's queue, where the toolkit does not look until more
// comes in: with no input after a resize made by a window manager or another program, the toolkit would keep the old
// size and draw the window at it. An open editor hands such events over.

#include "tests/editor/EditorTestSupport.h"

#include "engine/HushSwayMachineAudioProcessor.h"
#include "platform/X11QueuedEvents.h"
#include "support/TolerateXErrors.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
// Xlib's event name would hide the toolkit's class of the same name.
#undef KeyPress

using namespace hush::test;

namespace
{
    struct QueuedDisplayEventsFixture : ::testing::Test
    {
        void SetUp() override
        {
            tolerateXErrors();
            other = XOpenDisplay (nullptr);

            if (other == nullptr)
                GTEST_SKIP() << "needs an X display";

            window.setBounds (120, 90, 400, 300);
            window.addToDesktop (0);
            window.setVisible (true);
            // Past the toolkit's first paints and the server's first events for the window.
            dispatchFor (300);
        }

        void TearDown() override
        {
            if (other != nullptr)
                XCloseDisplay (other);
        }

        /** Another client resizes the window; the toolkit then asks the server a question, which reads the event
            that tells of the new size into Xlib's queue, and nothing else comes in. */
        void resizeFromOutsideAndLeaveTheNewsQueued()
        {
            auto* peer = window.getPeer();
            ASSERT_NE (peer, nullptr);
            XResizeWindow (other, (::Window) peer->getNativeHandle(), 600, 450);
            XSync (other, False);
            peer->contains ({ 1, 1 }, false);
        }

        ScopedTemporaryHome home;
        HushSwayMachineAudioProcessor processor;
        ::Display* other = nullptr;
        juce::Component window;
    };
}

TEST_F (QueuedDisplayEventsFixture, AWindowResizedFromOutsideLearnsItsSizeWithNoFurtherInputWhileAnEditorIsOpen)
{
    ProductSizedEditor editor (processor);
    window.addAndMakeVisible (editor);
    dispatchFor (100);

    resizeFromOutsideAndLeaveTheNewsQueued();

    EXPECT_TRUE (dispatchUntil ([this] { return window.getWidth() == 600 && window.getHeight() == 450; }, 2000))
        << "the toolkit still has " << window.getBounds().toString();
}
