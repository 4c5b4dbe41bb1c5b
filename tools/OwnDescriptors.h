#pragma once

#include <optional>
#include <string>

namespace hush::render
{
    /** The descriptors the tool was started with, and paths that name them. A shell that redirects standard output
        into a file hands the tool that file already open, at an offset, perhaps for appending; /dev/stdout,
        /dev/fd/N and /proc/self/fd/N name the open descriptor, and only writing through it keeps what the shell and
        the commands around the tool wrote there. */
    namespace OwnDescriptors
    {
        /** Notes which descriptors are open; call first thing in main, before anything else opens one. */
        void rememberInherited();

        /** True for a descriptor that was open when rememberInherited ran. */
        bool wasInherited (int descriptor);

        /** The descriptor a path names when the system, resolving it (relative to the current folder, through
            links and ".." as it goes), reaches an entry of this process's own descriptor folder: /dev/stdout,
            /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N with this process's PID, or any link to them.
            Nothing for a path that names anything else or that cannot be resolved (the system says why when it is
            opened). */
        std::optional<int> namedBy (const std::string& path);
    }
}
