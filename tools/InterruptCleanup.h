#pragma once

#include <string>

namespace hush::render
{
    /** Removes unfinished files when a signal ends the process (any whose default action ends it: an interruption,
        a reader that went away, a CPU-time limit, a crash), then lets the signal end the process as it would have,
        so a caller sees the usual status. The handler does nothing but unlink paths copied into fixed buffers
        beforehand and raise the signal again, both safe inside a signal handler, on whichever thread it runs. A
        signal the process was started with ignored (nohup, a background job) stays ignored, and one that already
        has a handler keeps it. */
    namespace InterruptCleanup
    {
        /** Installs the handlers; call once, before any file is registered. */
        void install();

        /** Remembers a path to remove on interruption; -1 when it cannot be held (too long, or too many). Register
            a path before making its file, so that an interruption never finds a file it does not know. */
        int add (const std::string& path);

        /** Forgets a path once its file is gone or has been put in place. */
        void remove (int slot);
    }
}
