#include "platform/X11WindowKeyboard.h"

#include "platform/X11Support.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

// Xlib names its key event types with macros that hide the toolkit's KeyPress class.
namespace
{
    constexpr int keyPressEvent = KeyPress;
    constexpr int keyReleaseEvent = KeyRelease;
}

#undef KeyPress
#undef KeyRelease

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace ZelkAudio
{

namespace
{
    using X11Support::ScopedErrorTrap;

    // Enough for a burst of typing the editor uses itself before a key it passes on.
    constexpr size_t keysKept = 32;
    // Frames and embedding nest windows a few deep; a longer chain is not a window tree we know.
    constexpr size_t deepestNesting = 32;

    // The window and its ancestors below the root, nearest first; cut short where the server cannot answer.
    std::vector<::Window> lineOf (::Display* display, ::Window window)
    {
        std::vector<::Window> line;

        while (window != 0 && line.size() < deepestNesting)
        {
            line.push_back (window);

            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;

            if (! XQueryTree (display, window, &root, &parent, &children, &count))
                break;

            if (children != nullptr)
                XFree (children);

            window = parent == root ? 0 : parent;
        }

        return line;
    }

    bool isManaged (::Display* display, ::Window window)
    {
        return X11Support::readProperty (display, window, "WM_STATE", 0, 1).has_value();
    }

    // The top-level window of the program holding the window: the nearest ancestor a window manager manages, or,
    // with no window manager, the ancestor just below the root. None when the window is a top-level window itself.
    ::Window hostWindowOf (::Display* display, ::Window window)
    {
        const auto line = lineOf (display, window);

        if (line.size() < 2 || isManaged (display, window))
            return 0;

        for (auto ancestor = std::next (line.begin()); ancestor != line.end(); ++ancestor)
            if (isManaged (display, *ancestor))
                return *ancestor;

        return line.back();
    }
}

std::unique_ptr<WindowKeyboard> WindowKeyboard::createDefault()
{
    return std::make_unique<X11WindowKeyboard>();
}

X11WindowKeyboard::X11WindowKeyboard() = default;

X11WindowKeyboard::~X11WindowKeyboard()
{
    // Closing the connection also ends its interest in the editor's window.
    if (display != nullptr)
        XCloseDisplay (static_cast<::Display*> (display));
}

bool X11WindowKeyboard::connect()
{
    return X11Support::connectOnce (display, connectionFailed) != nullptr;
}

WindowKeyboard::Focus X11WindowKeyboard::findFocus (void* nativeWindow)
{
    if (nativeWindow == nullptr || ! connect())
        return Focus::unknown;

    auto* x = static_cast<::Display*> (display);
    const ScopedErrorTrap trap (x);

    ::Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (x, &focused, &revertTo);

    // With the focus on a root window, keys go to whichever window is under the pointer, as with none.
    if (focused == None || focused == PointerRoot)
        return Focus::nowhere;

    for (int screen = 0; screen < ScreenCount (x); ++screen)
        if (focused == RootWindow (x, screen))
            return Focus::nowhere;

    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;
    const auto focusedLine = lineOf (x, focused);
    const auto windowLine = lineOf (x, window);

    if (trap.anyError() || windowLine.empty())
        return Focus::unknown;

    const auto holds = [&] (::Window w) { return std::find (focusedLine.begin(), focusedLine.end(), w) != focusedLine.end(); };

    if (holds (window))
        return Focus::inWindow;

    // The outermost window is the window manager's frame around the host's window, or the host's window itself.
    return holds (windowLine.back()) ? Focus::inHost : Focus::elsewhere;
}

void X11WindowKeyboard::watchKeys (void* nativeWindow)
{
    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;

    if (window == 0 || window == watchedWindow || ! connect())
        return;

    auto* x = static_cast<::Display*> (display);
    const ScopedErrorTrap trap (x);

    // A copy of each key the keyboard sends the window, and word when the window loses the focus.
    XSelectInput (x, window, KeyPressMask | FocusChangeMask);

    watchedWindow = trap.anyError() ? 0 : window;
    keysFromKeyboard.clear();
}

void X11WindowKeyboard::collectKeysFromKeyboard()
{
    auto* x = static_cast<::Display*> (display);

    // The round trip brings in every event the server sent before it: the copy of the key the toolkit is handling
    // among them.
    XSync (x, False);

    while (XPending (x) > 0)
    {
        XEvent event;
        XNextEvent (x, &event);

        if (event.xany.window != watchedWindow)
            continue;

        // Keys from before the window last lost the focus were the editor's to use; a key that arrives after it
        // only looks like one of them.
        if (event.type == FocusOut)
            keysFromKeyboard.clear();

        if (event.type == keyPressEvent && ! event.xkey.send_event)
            keysFromKeyboard.push_back ({ event.xkey.keycode, event.xkey.state, event.xkey.time });
    }

    while (keysFromKeyboard.size() > keysKept)
        keysFromKeyboard.pop_front();
}

std::vector<unsigned long> X11WindowKeyboard::keySymbolsOf (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // The toolkit marks the keys without a character (arrows, Home, F1...) with a bit of its own above the low byte
    // of their X symbol; Tab, Return, Escape and Backspace carry that low byte alone.
    const auto noCharacter = juce::KeyPress::homeKey & ~0xff;
    const auto isControlKey = code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey
                              || code == juce::KeyPress::escapeKey || code == juce::KeyPress::backspaceKey;
    unsigned long symbol = 0;

    if ((noCharacter != 0 && (code & noCharacter) != 0) || isControlKey)
        symbol = 0xff00u | (unsigned long) (code & 0xff);
    else if (code >= 0x20)
        // Latin-1 symbols are their code points; any other character has the Unicode symbol.
        symbol = code < 0x100 ? (unsigned long) code : 0x01000000u | (unsigned long) code;

    if (symbol == 0)
        return {};

    // What the toolkit turns the keypad's keys into (its hyphen for the keypad's minus among them).
    static const std::pair<unsigned long, unsigned long> keypadTwins[] = {
        { XK_Return, XK_KP_Enter }, { XK_plus, XK_KP_Add }, { XK_hyphen, XK_KP_Subtract }, { XK_minus, XK_KP_Subtract },
        { XK_asterisk, XK_KP_Multiply }, { XK_slash, XK_KP_Divide }, { XK_period, XK_KP_Decimal },
        { XK_0, XK_KP_0 }, { XK_1, XK_KP_1 }, { XK_2, XK_KP_2 }, { XK_3, XK_KP_3 }, { XK_4, XK_KP_4 },
        { XK_5, XK_KP_5 }, { XK_6, XK_KP_6 }, { XK_7, XK_KP_7 }, { XK_8, XK_KP_8 }, { XK_9, XK_KP_9 },
        { XK_Left, XK_KP_Left }, { XK_Right, XK_KP_Right }, { XK_Up, XK_KP_Up }, { XK_Down, XK_KP_Down },
        { XK_Home, XK_KP_Home }, { XK_End, XK_KP_End }, { XK_Page_Up, XK_KP_Page_Up },
        { XK_Page_Down, XK_KP_Page_Down }, { XK_Insert, XK_KP_Insert }, { XK_Delete, XK_KP_Delete },
    };

    std::vector<unsigned long> symbols { symbol };

    for (const auto& [main, keypad] : keypadTwins)
        if (main == symbol)
            symbols.push_back (keypad);

    return symbols;
}

bool X11WindowKeyboard::passToHost (void* nativeWindow, const juce::KeyPress& key)
{
    if (nativeWindow == nullptr || ! connect())
        return false;

    watchKeys (nativeWindow);

    auto* x = static_cast<::Display*> (display);
    const ScopedErrorTrap trap (x);
    collectKeysFromKeyboard();

    std::vector<unsigned int> keycodes;

    for (const auto symbol : keySymbolsOf (key))
        if (const auto keycode = XKeysymToKeycode (x, symbol); keycode != 0)
            keycodes.push_back (keycode);

    // The newest such key is the one the toolkit is handling; older ones the editor used, or they are gone.
    const auto found = std::find_if (keysFromKeyboard.rbegin(), keysFromKeyboard.rend(), [&] (const KeyFromKeyboard& k)
    {
        return std::find (keycodes.begin(), keycodes.end(), k.keycode) != keycodes.end();
    });

    if (found == keysFromKeyboard.rend())
        return false;

    const auto pressed = *found;
    keysFromKeyboard.erase (keysFromKeyboard.begin(), found.base());

    const auto host = hostWindowOf (x, (::Window) (juce::pointer_sized_uint) nativeWindow);

    if (host == 0 || trap.anyError())
        return false;

    // To the program that made the host's window, as a press and its release, as the keyboard would have given
    // them to that window.
    for (const auto type : { keyPressEvent, keyReleaseEvent })
    {
        XEvent event {};
        auto& k = event.xkey;
        k.type = type;
        k.display = x;
        k.window = host;
        k.root = DefaultRootWindow (x);
        k.subwindow = None;
        k.time = pressed.time;
        k.state = pressed.state;
        k.keycode = pressed.keycode;
        k.same_screen = True;
        XSendEvent (x, host, False, NoEventMask, &event);
    }

    return ! trap.anyError();
}

} // namespace ZelkAudio
