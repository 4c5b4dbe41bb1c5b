#pragma once

#include "WindowKeyboard.h"

#include <deque>
#include <vector>

namespace ZelkAudio
{
    /** Asks the X server where the input focus is, and hands keys to the host's top-level window, over a connection
        of its own opened on first use. It watches the keys the keyboard sends the editor's window (the server gives
        every program that asks a copy of those, but keys another program sends arrive only at the window's owner),
        and passes on only a key it saw come from the keyboard. */
    class X11WindowKeyboard : public WindowKeyboard
    {
    public:
        X11WindowKeyboard();
        ~X11WindowKeyboard() override;

        Focus findFocus (void* nativeWindow) override;
        void watchKeys (void* nativeWindow) override;
        bool passToHost (void* nativeWindow, const juce::KeyPress& key) override;

        /** The X key symbols a toolkit key press can have come from (none for a key it cannot tell): what
            passToHost looks for among the keys that came from the keyboard. The toolkit gives keys of the numeric
            keypad the symbols of their twins on the main keyboard, so both are listed. */
        static std::vector<unsigned long> keySymbolsOf (const juce::KeyPress& key);

    private:
        struct KeyFromKeyboard
        {
            unsigned int keycode = 0, state = 0;
            unsigned long time = 0;
        };

        bool connect();
        void collectKeysFromKeyboard();

        void* display = nullptr;
        bool connectionFailed = false;
        unsigned long watchedWindow = 0;
        // Oldest first; the toolkit takes the same keys in the same order.
        std::deque<KeyFromKeyboard> keysFromKeyboard;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (X11WindowKeyboard)
    };
} // namespace ZelkAudio
