#pragma once

#include <unistd.h>

namespace ZelkAudio
{
    /** Owns a POSIX file descriptor and closes it when it goes; a negative one (a failed open) is left alone.
        For readers of outside files that open them themselves: without waiting on a FIFO, or checking what the
        descriptor is before reading. */
    struct ScopedDescriptor
    {
        explicit ScopedDescriptor (int d) : fd (d) {}
        ~ScopedDescriptor() { if (fd >= 0) ::close (fd); }
        ScopedDescriptor (const ScopedDescriptor&) = delete;
        ScopedDescriptor& operator= (const ScopedDescriptor&) = delete;
        int fd;
    };
}
