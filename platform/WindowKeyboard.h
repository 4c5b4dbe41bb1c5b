#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ZelkAudio
{
    /** The window system's keyboard around an editor's window: where the keyboard focus is, and the way to the
        host's window for keys the editor does not use. An editor embedded in a host's window takes the keyboard
        from that window, so the host no longer sees the keys it would have had; the editor asks here before it
        takes the focus, and gives back what it does not use. Behind an interface so that tests can stand in for
        the window system. Message thread. */
    class WindowKeyboard
    {
    public:
        /** Where the keyboard focus is, seen from a window. */
        enum class Focus
        {
            inWindow,     ///< in the window itself
            inHost,       ///< in the top-level window that holds it (the host's, or the frame around it), not in it
            nowhere,      ///< in no window (or with whatever window is under the pointer)
            elsewhere,    ///< in another program's window, or another window of this one
            unknown       ///< the window system cannot tell
        };

        virtual ~WindowKeyboard() = default;

        /** Where the focus is, seen from the window with this native handle. */
        virtual Focus findFocus (void* nativeWindow) = 0;

        /** Starts noting the keys that the keyboard sends the window, so that passToHost can tell them from keys
            another program sent it. Call once the window exists, before the user types. */
        virtual void watchKeys (void* nativeWindow) = 0;

        /** Gives a key the editor did not use to the host's top-level window, as the keyboard would have given it
            had the editor not held the focus. Only a key that came from the keyboard to this window is passed on:
            a host that gives its keys to the embedded window (as the host's own keys do when it holds the focus)
            would otherwise get them back without end. True when passed on. */
        virtual bool passToHost (void* nativeWindow, const juce::KeyPress& key) = 0;

        /** The running window system's own answers. */
        static std::unique_ptr<WindowKeyboard> createDefault();

    protected:
        WindowKeyboard() = default;

    private:
        JUCE_DECLARE_NON_COPYABLE (WindowKeyboard)
    };
} // namespace ZelkAudio
