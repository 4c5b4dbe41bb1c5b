#pragma once

#include <dlfcn.h>

namespace hush::test
{
    /** Outside a JUCE application nothing handles X errors, and Xvfb answers one of the window set-up requests with
        BadAtom, which would end the process. JUCE loads the same libX11, so a handler set here is the one it meets.
        Call before putting a window on the desktop. */
    inline void tolerateXErrors()
    {
        using Handler = int (*) (void* display, void* event);
        using SetHandler = Handler (*) (Handler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
    }
}
