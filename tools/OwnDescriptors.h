#pragma once

#include <optional>
#include <string>

namespace hush::render
{
    /** The descriptors the tool was started with, and paths that name them. A shell that redirects standard output
        into a file hands the tool that file already open, at an offset, perhaps for appending; /dev/stdout,
        /dev/fd/N and /proc/self/fd/N name the open descriptor, and only writing through it keeps what the shell and
        the commands around the tool wrote there. Another process's descriptor folder (/proc/PID/fd) is no way to
        reach that process's files: its entries lead to that process's open files, which are not the tool's to
        replace, and their links' text ("FILE (deleted)", "/memfd:NAME (deleted)") is no path. */
    namespace OwnDescriptors
    {
        /** Opens /dev/null onto each of 0, 1 and 2 that is not open, so that no file the tool opens later takes
            the place of standard output or error (where the progress text would go into it); such a stand-in
            counts as not given. Call first thing in main, before rememberInherited. False when /dev/null could
            not be opened. */
        bool standInForClosedStandardDescriptors();

        /** Notes which descriptors are open; call before anything else opens one. */
        void rememberInherited();

        /** True for a descriptor that was open when rememberInherited ran (a stand-in for a closed standard
            descriptor excepted). */
        bool wasInherited (int descriptor);

        /** An entry of a descriptor folder that a path reaches. */
        struct Entry
        {
            bool ofThisProcess;   // false: another process's (/proc/PID/fd/N, /proc/PID/task/TID/fd/N)
            int number;           // this process's descriptor, when it is one of its own
        };

        /** The descriptor entry a path names when the system, resolving it (relative to the current folder,
            through links and ".." as it goes), ends at an entry of a process's descriptor folder: /dev/stdout,
            /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N (this process's or another's), a thread's
            view of one, or any link to them. A path that goes on past another process's entry names that too.
            Nothing for a path that names anything else or that cannot be resolved (the system says why when it
            is opened). */
        std::optional<Entry> namedBy (const std::string& path);
    }
}
