/*
 * Gathers what the renderer's tests share. runCommand starts a process through RawChildProcess
 * with a time limit and turns how it ended into an exit code and text. runRender and runShell put
 * HUSH_RENDER_PATH in front of that call. The other helpers read back what the tool left: a file's
 * status, its bytes, a folder's names, a saved parameter value and WAV audio. RenderFixture gives
 * each test a fresh folder, empties it at teardown, and builds paths in it through file() and
 * inputs through writeSine.
 */
#pragma once

// What the renderer's tests share: running hush-render as a user would, and reading what it wrote.

#include "platform/OutsideText.h"
#include "support/RawChildProcess.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <sys/stat.h>
#include <thread>

namespace hush::test
{
    // A process that could not start, or that ran past its limit, has exitCode -1, and the output
    // says which.
    struct Result
    {
        int exitCode;
        juce::String output;
    };

    // Runs a command, reading its output as it comes; one that outlives the limit is killed and reported as hung,
    // also when it prints nothing. One ended by a signal reports 128 + the signal, as a shell does.
    inline Result runCommand (const juce::StringArray& command, int limitMs = 60000)
    {
        RawChildProcess::Setup setup;

        for (const auto& argument : command)
            setup.arguments.push_back (argument.toStdString());

        RawChildProcess process (setup);

        if (! process.started())
            return { -1, "could not start" };

        // The output is kept whether or not the process finished, so a hung command's report still
        // shows what it printed.
        const auto& ending = process.waitForEnd (std::chrono::milliseconds (limitMs));
        // What the tool wrote may be anything, a WAV file on standard output included.
        const auto output = ZelkAudio::OutsideText::textFromUtf8 (ending.output.data(), ending.output.size())
                                .value_or (ZelkAudio::OutsideText::escapedBytes (ending.output));

        // A process past its limit gets the same -1 as one that never started, and the message
        // tells the two apart.
        if (! ending.finished)
            return { -1, "still running after " + juce::String (limitMs) + " ms: " + output };

        // Example: a process killed by signal 9 reports 137, whatever exit code the ending holds.
        return { ending.signal != 0 ? 128 + ending.signal : ending.exitCode, output };
    }

    inline Result runRender (const juce::StringArray& args, int limitMs = 60000)
    {
        // The tool's path comes first, so args are only the options it parses.
        juce::StringArray command { HUSH_RENDER_PATH };
        command.addArray (args);
        return runCommand (command, limitMs);
    }

    // lstat reports a symbolic link itself and not its target. A failed call leaves the
    // zero-filled info, so a missing file reads as mode 0, owner 0 and inode 0.
    inline struct stat statusOf (const juce::File& file)
    {
        struct stat info {};
        ::lstat (file.getFullPathName().toRawUTF8(), &info);
        return info;
    }

    inline juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    inline juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        // Not recursive and without following links, so each entry in the folder counts as one
        // name.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        // Sorted with case counting, so tests can compare the result against a fixed sorted list.
        names.sort (false);
        return names;
    }

    // Runs a bash command line with hush-render as $0 and the given arguments as $1, $2...
    inline Result runShell (const juce::String& script, const juce::StringArray& arguments)
    {
        // pipefail makes a pipeline fail when any stage fails, not only the last. The word after
        // the script becomes $0 under bash -c.
        juce::StringArray command { "bash", "-o", "pipefail", "-c", script, HUSH_RENDER_PATH };
        command.addArray (arguments);
        return runCommand (command);
    }

    // Polls every 10 ms. It returns true as soon as the condition holds, and false once the
    // deadline has passed with the condition still false.
    inline bool waitUntil (const std::function<bool()>& condition, int limitMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        return true;
    }

    inline bool isOneErrorLine (const Result& r)
    {
        // A refusal in the tool's form: exit code 2, text starting with its name, and exactly one
        // line once whitespace at both ends is trimmed.
        return r.exitCode == 2 && r.output.startsWith ("hush-render: ") && juce::StringArray::fromLines (r.output.trim()).size() == 1;
    }

    inline juce::File fixture (const char* name) { return juce::File (HUSH_RENDER_FIXTURES).getChildFile (name); }

    /** A parameter's value as a saved state holds it. */
    inline juce::var savedValue (const juce::File& state, const juce::String& id)
    {
        // An empty or unreadable state gives an invalid tree. Each lookup down the chain then
        // yields a void var.
        juce::MemoryBlock block;
        state.loadFileAsData (block);
        const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
        return tree.getChildWithName ("PARAMS").getChildWithProperty ("id", id).getProperty ("value");
    }

    inline std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader is told to own the stream, so the released stream is handed over to it. A
        // file that is not a WAV gives no reader.
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }

    inline juce::AudioBuffer<float> readAll (const juce::File& file)
    {
        auto reader = readWav (file);
        // Sized from the header, channels by frames. Everything is read from frame 0 into the
        // buffer.
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        return audio;
    }

    struct RenderFixture : ::testing::Test
    {
        // Gives each test a unique path, where SetUp makes the folder.
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override
        {
            folder = folderName.getFile();
            folder.createDirectory();
        }

        // Removes everything the test made. Tests that count the folder's children rely on it
        // starting empty.
        void TearDown() override { folder.deleteRecursively(); }

        juce::File file (const char* name) const { return folder.getChildFile (name); }

        void writeSine (const juce::File& target, int channels, double rate, double seconds, int bits = 24, float level = 0.5f)
        {
            // Example: 44100 Hz for 0.5 s gives 22050 frames. 0 seconds gives a WAV whose data
            // chunk is empty.
            juce::AudioBuffer<float> audio (channels, (int) (rate * seconds));
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (ch, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));

            juce::WavAudioFormat wav;
            // The writer owns the stream, and destroying it at the end of scope finishes the file.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                target.createOutputStream().release(), rate, (unsigned int) channels, bits, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
    };
}
