#pragma once

// What the X11 seams share: their own connection to the server, a guard against Xlib's process-ending error
// handler, and reading a window property.

#include "platform/X11WindowFrames.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace ZelkAudio::X11Support
{
    // A seam's connection of its own to the server the toolkit talks to (see X11WindowFrames::displayToOpen),
    // opened on the first call and kept in display (the seam closes it); null when there is none, then and after.
    inline ::Display* connectOnce (void*& display, bool& failed)
    {
        if (display == nullptr && ! failed)
        {
            const auto name = X11WindowFrames::displayToOpen (std::getenv ("DISPLAY"));
            display = name.has_value() ? XOpenDisplay (name->c_str()) : nullptr;
            failed = display == nullptr;
        }

        return static_cast<::Display*> (display);
    }

    // Xlib's default error handler ends the process. Our requests name a window the toolkit may destroy at any
    // moment, so errors are only noted while we ask. Runs on the message thread, as the toolkit's own X calls do.
    class ScopedErrorTrap
    {
    public:
        explicit ScopedErrorTrap (::Display* d) : display (d)
        {
            failed() = false;
            previous = XSetErrorHandler ([] (::Display*, XErrorEvent*) { failed() = true; return 0; });
        }

        ~ScopedErrorTrap()
        {
            XSync (display, False);
            XSetErrorHandler (previous);
        }

        bool anyError() const
        {
            XSync (display, False);
            return failed();
        }

    private:
        static bool& failed()
        {
            static bool flag = false;
            return flag;
        }

        ::Display* display;
        XErrorHandler previous = nullptr;
    };

    // One property of 32-bit items; empty when missing, of another type or shorter than wanted.
    inline std::optional<std::vector<long>> readProperty (::Display* display, ::Window window, const char* name,
                                                   ::Atom type, unsigned long wanted)
    {
        const auto atom = XInternAtom (display, name, True);

        if (atom == 0)
            return {};

        ::Atom actualType = 0;
        int actualFormat = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, window, atom, 0, (long) wanted, False, type == 0 ? atom : type, &actualType,
                                &actualFormat, &count, &remaining, &data) != Success)
            return {};

        std::optional<std::vector<long>> items;

        if (data != nullptr && actualFormat == 32 && count >= wanted)
        {
            // Xlib hands 32-bit items over as longs.
            const auto* values = reinterpret_cast<const long*> (data);
            items = std::vector<long> (values, values + wanted);
        }

        if (data != nullptr)
            XFree (data);

        return items;
    }

} // namespace ZelkAudio::X11Support
