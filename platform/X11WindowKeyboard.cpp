#include "platform/X11WindowKeyboard.h"

#include "platform/X11Support.h"
#include "platform/X11WindowFrames.h"

#include <X11/Xutil.h>

// Xlib names its key event types with macros that hide the toolkit's KeyPress class.
namespace
{
    constexpr int keyPressEvent = KeyPress;
    constexpr int keyReleaseEvent = KeyRelease;
}

#undef KeyPress
#undef KeyRelease

#include <algorithm>
#include <cstdlib>
#include <iterator>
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
    if (display == nullptr && ! connectionFailed)
    {
        // The server the toolkit talks to, as the window frames find it.
        const auto name = X11WindowFrames::displayToOpen (std::getenv ("DISPLAY"));
        display = name.has_value() ? XOpenDisplay (name->c_str()) : nullptr;
        connectionFailed = display == nullptr;
    }

    return display != nullptr;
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

unsigned long X11WindowKeyboard::keySymbolOf (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // The toolkit marks the keys without a character (arrows, Home, F1...) with a bit of its own above the low byte
    // of their X symbol.
    const auto noCharacter = juce::KeyPress::homeKey & ~0xff;

    if (noCharacter != 0 && (code & noCharacter) != 0)
        return 0xff00u | (unsigned long) (code & 0xff);

    // Tab, Return, Escape and Backspace carry the low byte of their X symbol.
    for (const auto controlKey : { juce::KeyPress::tabKey, juce::KeyPress::returnKey, juce::KeyPress::escapeKey,
                                   juce::KeyPress::backspaceKey })
        if (code == controlKey)
            return 0xff00u | (unsigned long) (code & 0xff);

    if (code < 0x20)
        return 0;

    // Latin-1 symbols are their code points; any other character has the Unicode symbol.
    return code < 0x100 ? (unsigned long) code : 0x01000000u | (unsigned long) code;
}

bool X11WindowKeyboard::passToHost (void* nativeWindow, const juce::KeyPress& key)
{
    if (nativeWindow == nullptr || ! connect())
        return false;

    watchKeys (nativeWindow);

    auto* x = static_cast<::Display*> (display);
    const ScopedErrorTrap trap (x);
    collectKeysFromKeyboard();

    const auto symbol = keySymbolOf (key);
    const auto keycode = symbol != 0 ? XKeysymToKeycode (x, symbol) : 0;

    if (keycode == 0)
        return false;

    // The newest such key is the one the toolkit is handling; older ones the editor used, or they are gone.
    const auto found = std::find_if (keysFromKeyboard.rbegin(), keysFromKeyboard.rend(),
                                     [&] (const KeyFromKeyboard& k) { return k.keycode == keycode; });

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
