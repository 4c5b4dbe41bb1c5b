#pragma once

#include "ReplacedFile.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>

namespace hush::render
{
    /** Writes a new version of a file beside it and puts it in place only once every byte, the last included, is
        known to be on the disk: each write, the flush to disk and the close are checked, and nothing replaces the
        target before that. What a path names, and what is refused, is OutputTarget's to say: a file is replaced
        (a link followed to the file it names), and the new file keeps what ReplacedFile says of the old one; a
        pipe or a character device (/dev/null) is written straight through instead, and so is a descriptor the
        tool was given (/dev/stdout, /dev/fd/N): into its file at its offset, appending where it was opened to
        append, so that what else was written there stays, whether that file has a name or not. A non-blocking
        descriptor is waited on. Creating one opens the output at once, so a target that cannot be written is
        found before any work is done, with the reason. An unfinished file is removed, also when a signal ends
        the process (see InterruptCleanup); what a harder end (a power cut, SIGKILL) leaves is removed by a later
        writer into the same folder once it is a day old and no live render holds it (see RenderTemporaries). */
    class CheckedFileWriter
    {
    public:
        /** nullptr with the reason in error when the target cannot be written. */
        static std::unique_ptr<CheckedFileWriter> create (const std::string& target, juce::String& error);

        /** Why create would refuse the target, or empty; found without opening or making anything (a FIFO is not
            waited on), so that it can be asked before any work. */
        static juce::String refusalFor (const std::string& target);

        /** True when writers for both targets would lose one of the two (see OutputTarget). */
        static bool wouldReplaceSameFile (const std::string& first, const std::string& second);
        ~CheckedFileWriter();

        /** A stream onto the new file; it can be handed to an owner (such as an audio format writer) that deletes
            it, while this object keeps the file. Writing through it after a failure keeps failing. Writing
            straight through, it cannot move back to a position already written. */
        std::unique_ptr<juce::OutputStream> createStream();

        /** True for a pipe, a device or a file open for appending: what is written goes out at once and cannot be
            changed afterwards. */
        bool writesStraightThrough() const noexcept { return mode == Mode::straightThrough; }

        /** Flushes the file to the disk and closes it; false with the first failure's reason in error. */
        bool finish (juce::String& error);
        /** Puts a finished file in place of the target (nothing to do when writing straight through or into a
            descriptor). */
        bool commit (juce::String& error);

        /** Why a write failed so far, or empty. */
        const juce::String& getFailure() const noexcept { return failure; }

    private:
        enum class Mode
        {
            replace,            // a temporary beside the target, renamed over it
            straightThrough,    // a pipe, a device, a file open for appending
            intoDescriptor      // a given descriptor's file, from its offset, going back to finish the header
        };

        class Stream;
        CheckedFileWriter (Mode, std::string replacedPath, std::string temporaryPath, int fd, int cleanupSlot);
        static std::unique_ptr<CheckedFileWriter> intoGivenDescriptor (int descriptor, juce::String& error);

        bool write (const void* data, size_t size);
        bool seek (juce::int64 position);

        Mode mode;
        std::string replacedPath, temporaryPath;
        int fd = -1, cleanupSlot = -1;
        // Where a descriptor's offset stood at the first write, which is where this file starts.
        std::optional<off_t> start;
        juce::int64 position = 0, end = 0;
        // The replaced file as it was at the start, for when it is gone by the end.
        std::optional<ReplacedFile> replaced;
        juce::String failure;
        bool finished = false, committed = false;
    };
}
