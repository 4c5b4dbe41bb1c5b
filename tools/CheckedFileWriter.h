#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace hush::render
{
    /** Writes a new version of a file beside it and puts it in place only once every byte, the last included, is
        known to be on the disk: each write, the flush to disk and the close are checked, and nothing replaces the
        target before that. A symbolic link is followed, and the file it names is the one replaced. A pipe or a
        character device (/dev/stdout, /dev/null) is written straight through instead; a read-only file and
        anything else that is not a regular file (a folder, a socket, a block device) is refused. Creating one
        opens the output at once, so a target that cannot be written is found before any work is done, with the
        reason. An unfinished file is removed, also when a signal ends the process (see InterruptCleanup); what a
        harder end (a power cut, SIGKILL) leaves is removed by a later writer into the same folder once it is a
        day old. */
    class CheckedFileWriter
    {
    public:
        /** nullptr with the reason in error when the target cannot be written. */
        static std::unique_ptr<CheckedFileWriter> create (const juce::File& target, juce::String& error);

        /** True when writers for both targets would replace one and the same file: the same path once links are
            followed, or two names of one file. A pipe or a device is written straight through, never replaced, so
            two writers may share one. */
        static bool wouldReplaceSameFile (const juce::File& first, const juce::File& second);
        ~CheckedFileWriter();

        /** A stream onto the new file; it can be handed to an owner (such as an audio format writer) that deletes
            it, while this object keeps the file. Writing through it after a failure keeps failing. Writing
            straight through, it cannot move back to a position already written. */
        std::unique_ptr<juce::OutputStream> createStream();

        /** True for a pipe or a device: what is written goes out at once and cannot be changed afterwards. */
        bool writesStraightThrough() const noexcept { return temporaryPath.empty(); }

        /** Flushes the file to the disk and closes it; false with the first failure's reason in error. */
        bool finish (juce::String& error);
        /** Puts a finished file in place of the target (nothing to do when writing straight through). */
        bool commit (juce::String& error);

        const juce::File& getTarget() const noexcept { return target; }

        /** Why a write failed so far, or empty. */
        const juce::String& getFailure() const noexcept { return failure; }

    private:
        class Stream;
        CheckedFileWriter (const juce::File& target, std::string replacedPath, std::string temporaryPath, int fd, int cleanupSlot);

        bool write (const void* data, size_t size);
        bool seek (juce::int64 position);

        juce::File target;
        // Raw paths: a followed link may name a file whose name is not UTF-8.
        std::string replacedPath, temporaryPath;
        int fd = -1, cleanupSlot = -1;
        juce::int64 position = 0;
        juce::String failure;
        bool finished = false, committed = false;
    };
}
