// The toolkit's own display connection is reached through its window system, whose declaration comes with the X
// headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/X11QueuedEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
// How the toolkit's plug-in wrappers hand it the events of a descriptor that a host's run loop watches.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace ZelkAudio
{
    X11QueuedEvents::X11QueuedEvents()
    {
        startTimer (intervalMs);
    }

    X11QueuedEvents::~X11QueuedEvents()
    {
        stopTimer();
    }

    void X11QueuedEvents::timerCallback()
    {
        dispatchWaiting();
    }

    bool X11QueuedEvents::dispatchWaiting()
    {
        // Never the one to connect: an editor without a display has nothing waiting.
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr)
            return false;

        int waiting = 0;

        {
            // Reads only what Xlib holds already: no request, nothing read off the socket.
            juce::XWindowSystemUtilities::ScopedXLock lock;
            waiting = XEventsQueued (display, QueuedAlready);
        }

        if (waiting <= 0)
            return false;

        // The toolkit's own handler for its connection, which takes every event Xlib holds.
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
        return true;
    }
} // namespace ZelkAudio
