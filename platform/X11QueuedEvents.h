#pragma once

#include <juce_events/juce_events.h>

namespace ZelkAudio
{
    /** Hands the toolkit the events of its display connection that wait in Xlib's queue. The toolkit reads events
        when its connection's socket has data. A request of its own that waits for an answer (a paint, a look at the
        pointer) reads whatever came before the answer off the socket into the queue, and those events then wait
        until more comes in: a window that the window manager or another program resized, with no input after,
        keeps its old size in the toolkit and is drawn at it. While one of these lives, the queue is looked at
        every few frames on the message thread, where the toolkit handles its events; an empty queue costs a
        glance at a counter. */
    class X11QueuedEvents : private juce::Timer
    {
    public:
        X11QueuedEvents();
        ~X11QueuedEvents() override;

        /** Hands over what waits now, if the toolkit has a display connection; true when anything waited. Message
            thread. */
        static bool dispatchWaiting();

        static constexpr int intervalMs = 50;

    private:
        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (X11QueuedEvents)
    };
} // namespace ZelkAudio
