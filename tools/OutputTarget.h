#pragma once

#include "ReplacedFile.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace hush::render
{
    /** What a path given for an output names, found without opening or making anything (a FIFO is not waited
        on), so that CheckedFileWriter can refuse what it cannot write before any work: a descriptor the tool was
        given, a pipe or a character device, or a regular file to replace or make. The path is the system's to
        resolve, relative to the current folder; links in its last part are followed to the file they name. A
        read-only file, a file that cannot be renamed over (see ReplacedFile), another process's descriptor (see
        OwnDescriptors), a given descriptor open only for reading, and anything else that is not a regular file
        (a folder, a socket, a block device) are refused with the reason. */
    struct OutputTarget
    {
        enum class Kind
        {
            givenDescriptor,   // /dev/stdout, /dev/fd/N: written into where it stands
            pipeOrDevice,      // written straight through
            file               // a regular file, replaced by (or made as) a file written beside it
        };

        Kind kind;
        int descriptor = -1;
        // The pipe or device, or the file with the links in its last part followed.
        std::string path;
        // A file's folder (empty for the current one, else ending in "/") and its name in it.
        std::string folder, name;
        // The file there now, if any.
        std::optional<ReplacedFile> replaced;

        /** What the path names; nothing, with the reason in error, when no writer may take it. */
        static std::optional<OutputTarget> find (const std::string& path, juce::String& error);

        /** True when writers for both paths would lose one of the two: they replace one and the same file (the
            same path once links are followed, or two names of one file), or one replaces the file the other
            writes into through a descriptor. A pipe or a device is written straight through, never replaced, so
            two writers may share one; so may two descriptors. */
        static bool wouldReplaceSameFile (const std::string& first, const std::string& second);
    };
}
