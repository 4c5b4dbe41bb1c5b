#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace hush::render
{
    /** Writes a new version of a file beside it and puts it in place only once every byte, the last included, is
        known to be on the disk: each write, the flush to disk and the close are checked, and nothing replaces the
        target before that. Creating one opens the new file at once, so a folder that cannot be written is found
        before any work is done, with the system's reason. An unfinished file is removed. */
    class CheckedFileWriter
    {
    public:
        /** nullptr with the reason in error when the folder cannot take a new file. */
        static std::unique_ptr<CheckedFileWriter> create (const juce::File& target, juce::String& error);
        ~CheckedFileWriter();

        /** A stream onto the new file; it can be handed to an owner (such as an audio format writer) that deletes
            it, while this object keeps the file. Writing through it after a failure keeps failing. */
        std::unique_ptr<juce::OutputStream> createStream();

        /** Flushes the file to the disk and closes it; false with the first failure's reason in error. */
        bool finish (juce::String& error);
        /** Puts a finished file in place of the target. */
        bool commit (juce::String& error);

        const juce::File& getTarget() const noexcept { return target; }

    private:
        class Stream;
        CheckedFileWriter (const juce::File& target, const juce::File& temporary, int fd);

        bool write (const void* data, size_t size);
        bool seek (juce::int64 position);

        juce::File target, temporary;
        int fd = -1;
        juce::int64 position = 0;
        juce::String failure;
        bool finished = false, committed = false;
    };
}
