#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZelkAudio
{
    /** Remembers the thread that built an editor, which is the host's user-interface thread, and tells whether the
        calling thread is that thread while it also runs JUCE's message queue.

        A plug-in wrapper may run the message queue on a thread of its own until the host attaches the editor to its
        window: JUCE's Linux VST3 wrapper builds the editor on the host's thread (createView) but services the queue
        from its internal thread until IPlugView::attached. A posted call or timer that touches the editor there can
        resize it, which reaches the host's window from the wrong thread. The editor derives from this; posted UI
        work asks it before touching anything. */
    class HostThread
    {
    public:
        HostThread() noexcept : builder (juce::Thread::getCurrentThreadId()) {}
        virtual ~HostThread() = default;

        /** True on the thread that built the editor while that thread runs the message queue: posted calls and
            timers then run on the host's thread. */
        bool isHostDrivingTheMessageQueue() const noexcept
        {
            return juce::MessageManager::existsAndIsCurrentThread() && juce::Thread::getCurrentThreadId() == builder;
        }

        /** Whether UI work for a component may run on the calling thread: it must run the message queue, and for a
            component inside an editor that derives from this, be that editor's host thread. A component in no such
            editor shows on no host's window. */
        static bool allowsUiWorkFor (const juce::Component& component)
        {
            if (! juce::MessageManager::existsAndIsCurrentThread())
                return false;

            for (auto* c = &component; c != nullptr; c = c->getParentComponent())
                if (auto* editor = dynamic_cast<const HostThread*> (c))
                    return editor->isHostDrivingTheMessageQueue();

            return true;
        }

    private:
        const juce::Thread::ThreadID builder;
    };
}
