// Renders audio through the plug-in from the command line: a WAV file (or a built-in test signal) in, a WAV out.

#include "CheckedFileWriter.h"
#include "InterruptCleanup.h"
#include "OwnDescriptors.h"
#include "PluginHost.h"
#include "RenderOptions.h"
#include "WavInput.h"
#include "WavOutput.h"
#include "engine/StateStream.h"
#include "engine/ZelkAudioProcessor.h"
#include "platform/OutsideText.h"
#include "presets/PresetFile.h"
#include "presets/ZelkPresets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace hush::render;

namespace
{
    // A few seconds of something musical: a plucked arpeggio over a soft chord, so that wobble, warble and the tone
    // section are easy to hear.
    juce::AudioBuffer<float> makeTestSignal (double sampleRate, double seconds)
    {
        const int length = juce::jmax (1, (int) std::lround (seconds * sampleRate));
        juce::AudioBuffer<float> signal (2, length);
        signal.clear();

        const double chord[] = { 220.0, 277.18, 329.63 };
        const double notes[] = { 440.0, 554.37, 659.26, 880.0, 659.26, 554.37 };
        const double noteLength = 0.25;
        const double twoPi = juce::MathConstants<double>::twoPi;

        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            double left = 0.0, right = 0.0;

            for (size_t v = 0; v < 3; ++v)
            {
                const auto s = 0.08 * std::sin (twoPi * chord[v] * t);
                left += s * (v == 0 ? 1.0 : 0.6);
                right += s * (v == 2 ? 1.0 : 0.6);
            }

            const auto step = (int) (t / noteLength);
            const auto local = t - step * noteLength;
            const auto frequency = notes[(size_t) step % 6];
            const auto pluck = 0.3 * std::exp (-local * 9.0)
                               * (std::sin (twoPi * frequency * t) + 0.3 * std::sin (twoPi * 2.0 * frequency * t));
            left += pluck * (step % 2 == 0 ? 1.0 : 0.5);
            right += pluck * (step % 2 == 0 ? 0.5 : 1.0);

            const auto fade = juce::jmin (1.0, t / 0.01, (length - i) / (0.05 * sampleRate));
            signal.setSample (0, i, (float) (left * fade));
            signal.setSample (1, i, (float) (right * fade));
        }

        return signal;
    }

    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
    {
        if (fromRate == toRate)
            return source;

        const double ratio = fromRate / toRate;
        const int length = juce::jmax (1, (int) std::ceil (source.getNumSamples() / ratio));
        juce::AudioBuffer<float> result (source.getNumChannels(), length);

        for (int ch = 0; ch < source.getNumChannels(); ++ch)
        {
            juce::WindowedSincInterpolator interpolator;
            // Padded so the interpolator can read its look-ahead past the end.
            juce::HeapBlock<float> padded ((size_t) source.getNumSamples() + 256, true);
            std::copy (source.getReadPointer (ch), source.getReadPointer (ch) + source.getNumSamples(), padded.get());
            interpolator.process (ratio, padded.get(), result.getWritePointer (ch), length);
        }

        return result;
    }

    void listParameters (hush::host::PluginHost& host)
    {
        std::cout << "id\tname\trange\tdefault\tunit\n";

        for (const auto& p : host.describeParameters())
        {
            juce::String range = juce::String (p.minimum) + ".." + juce::String (p.maximum);
            juce::String def (p.defaultValue);

            if (! p.valueTexts.isEmpty())
            {
                juce::StringArray items;
                for (int i = 0; i < p.valueTexts.size(); ++i)
                    items.add (juce::String ((int) p.minimum + i) + "=" + p.valueTexts[i]);
                range = items.joinIntoString (",");

                if (const auto index = (int) p.defaultValue - (int) p.minimum; juce::isPositiveAndBelow (index, p.valueTexts.size()))
                    def << "=" << p.valueTexts[index];
            }

            std::cout << p.id << "\t" << p.name << "\t" << range << "\t" << def << "\t" << p.unit << "\n";
        }
    }

    // The value a --set asks for, in the parameter's own units; throws for anything it cannot take as written.
    float parseSetting (hush::host::PluginHost& host, const juce::String& id, const juce::String& text)
    {
        const auto descriptions = host.describeParameters();
        const auto found = std::find_if (descriptions.begin(), descriptions.end(), [&] (const auto& d) { return d.id == id; });

        if (found == descriptions.end())
            throw UsageError { "unknown parameter '" + id + "' (see --list-params)" };

        const auto& p = *found;
        float value;

        // The texts --list-params shows are taken exactly as they stand.
        if (const auto index = p.valueTexts.indexOf (text); index >= 0)
            value = p.minimum + (float) index;
        else if (parseDecimal (text) || p.valueTexts.isEmpty())
            value = (float) parseNumber ("--set " + id, text, p.minimum, p.maximum, p.wholeNumbers);
        else
            throw UsageError { "--set " + id + " expects a whole number from " + juce::String (p.minimum) + " to "
                               + juce::String (p.maximum) + " or one of " + p.valueTexts.joinIntoString (", ")
                               + "; got '" + text + "'" };

        return value;
    }

    // Reads a file whole, unless it holds more than maximumBytes: a regular file that large is refused before a byte
    // is read, a pipe or a device is read only that far. Empty when it was read, else the reason.
    juce::String readAtMost (const std::string& path, size_t maximumBytes, juce::MemoryBlock& block)
    {
        const auto tooLarge = "it is larger than a saved state can be (" + juce::String (maximumBytes / (1024 * 1024)) + " MB)";
        const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return std::strerror (errno);

        juce::String refusal;
        struct stat info {};

        if (::fstat (fd, &info) != 0)
            refusal = std::strerror (errno);
        else if (S_ISDIR (info.st_mode))
            refusal = "it is a folder";
        else if (S_ISREG (info.st_mode) && (std::uint64_t) info.st_size > maximumBytes)
            refusal = tooLarge;

        for (char buffer[65536]; refusal.isEmpty();)
        {
            if (block.getSize() > maximumBytes)
            {
                refusal = tooLarge;
                break;
            }

            const auto n = ::read (fd, buffer, std::min (sizeof (buffer), maximumBytes + 1 - block.getSize()));

            if (n == 0)
                break;

            if (n > 0)
                block.append (buffer, (size_t) n);
            else if (errno != EINTR)
                refusal = std::strerror (errno);
        }

        ::close (fd);
        return refusal;
    }

    // What --state-in names must be a state this plug-in saved (or a bare parameter tree); anything else would be
    // ignored by the processor and the render made with the defaults.
    juce::MemoryBlock readState (const PathArgument& file)
    {
        juce::MemoryBlock block;
        const auto name = "state '" + file.shown + "'";

        if (const auto refusal = readAtMost (file.path, StateStream::Limits().maxBytes, block); refusal.isNotEmpty())
            throw UsageError { "cannot read " + name + ": " + refusal };

        // Text that is not UTF-8 is dropped, as the processor's restore drops it; the rest of the state still counts.
        std::vector<std::uint8_t> readable;

        if (const auto verdict = StateStream::readableCopy (block.getData(), block.getSize(), readable); verdict != StateStream::Verdict::ok)
            throw UsageError { name + " is not a saved state of this plug-in (" + StateStream::describe (verdict) + ")" };

        const auto tree = juce::ValueTree::readFromData (readable.data(), readable.size());

        if (! (tree.hasType ("PARAMS") || (tree.hasType ("ZelkyParamTree") && tree.getChildWithName ("PARAMS").isValid())))
            throw UsageError { name + " is not a saved state of this plug-in (it holds a '" + tree.getType().toString() + "' tree)" };

        return block;
    }

    std::unique_ptr<CheckedFileWriter> openOutput (const PathArgument& target, const juce::String& what)
    {
        juce::String reason;
        auto writer = CheckedFileWriter::create (target.path, reason);

        if (writer == nullptr)
            throw UsageError { "cannot write " + what + " '" + target.shown + "': " + reason };

        return writer;
    }

    void finish (CheckedFileWriter& writer, const PathArgument& target, const juce::String& what)
    {
        juce::String reason;

        if (! writer.finish (reason))
            throw UsageError { "cannot write " + what + " '" + target.shown + "': " + reason };
    }

    // The preset reader works on a juce::File, whose path JUCE tidies as text ("sub/.." goes, whatever sub is): it
    // is given the file the system finds, by its real path.
    juce::File presetFile (const PathArgument& preset)
    {
        std::unique_ptr<char, decltype (&std::free)> real (::realpath (preset.path.c_str(), nullptr), &std::free);

        if (real == nullptr)
            throw UsageError { "cannot read preset '" + preset.shown + "': " + juce::String (std::strerror (errno)) };

        const auto file = ZelkAudio::OutsideText::fileFromNativePath (real.get());

        if (! file.has_value())
            throw UsageError { "cannot read preset '" + preset.shown + "': the file it names, '"
                               + ZelkAudio::OutsideText::escapedBytes (real.get()) + "', has a path that is not UTF-8 text" };

        return *file;
    }

    struct Input
    {
        juce::AudioBuffer<float> audio;
        double rate = 48000.0;
        int bitsPerSample = 24;
    };

    Input readInput (const RenderOptions& options, juce::String& warning)
    {
        Input in;
        const auto& path = options.input->shown;
        std::string reason;
        auto source = ByteSource::openFile (options.input->path, reason);

        if (source == nullptr)
            throw UsageError { "cannot read input '" + path + "': " + reason };

        WavAudio wav;

        if (! readWav (*source, wav, reason))
            throw UsageError { "input '" + path + "' cannot be rendered: " + reason };

        if (wav.isTruncated())
            warning << "input '" << path << "' ends early: " << juce::String (wav.framesRead) << " frames read of the "
                    << juce::String (wav.framesPromised) << " its header promises";

        in.rate = wav.sampleRate;
        // Floating point keeps its width. The writer's only 32-bit form is floating point, which also keeps a hot
        // render above full scale unclipped.
        in.bitsPerSample = wav.isFloat || wav.bitsPerSample <= 24 ? wav.bitsPerSample : 32;
        in.audio.setSize (wav.channels, (int) wav.framesRead);

        for (int ch = 0; ch < wav.channels; ++ch)
            std::copy (wav.samples[(size_t) ch].begin(), wav.samples[(size_t) ch].end(), in.audio.getWritePointer (ch));

        return in;
    }

    // Integer files cut everything above full scale; a float file keeps it but many players will not.
    void reportClipping (const juce::AudioBuffer<float>& audio, int bitsPerSample)
    {
        juce::int64 over = 0;
        float peak = 0.0f;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto magnitude = std::abs (audio.getSample (ch, i));
                peak = std::max (peak, magnitude);
                over += magnitude > 1.0f ? 1 : 0;
            }

        if (over == 0)
            return;

        const auto peakDb = juce::String (juce::Decibels::gainToDecibels (peak), 1);

        if (bitsPerSample >= 32)
            std::cerr << "hush-render: note: " << over << " samples above full scale (peak +" << peakDb
                      << " dBFS), kept in the floating-point file\n";
        else
            std::cerr << "hush-render: warning: " << over << " samples clipped at full scale (peak +" << peakDb
                      << " dBFS before clipping); lower the volume or render from a floating-point file\n";
    }

    // What went to standard output must have got there: a full disk or a closed reader is an error, not a success.
    void finishStandardOutput()
    {
        if (! OwnDescriptors::wasInherited (STDOUT_FILENO))
            throw UsageError { "cannot write to standard output: standard output is closed" };

        std::cout.flush();

        if (std::fflush (stdout) != 0 || std::ferror (stdout) || ! std::cout)
            throw UsageError { "cannot write to standard output: " + juce::String (errno != 0 ? std::strerror (errno) : "the write failed") };
    }

    void refuseUnwritable (const PathArgument& target, const juce::String& what)
    {
        if (const auto refusal = CheckedFileWriter::refusalFor (target.path); refusal.isNotEmpty())
            throw UsageError { "cannot write " + what + " '" + target.shown + "': " + refusal };
    }

    int run (const juce::StringArray& args)
    {
        const auto options = RenderOptions::parse (args);

        if (options.help)
        {
            std::cout << usage;
            finishStandardOutput();
            return 0;
        }

        if (! options.listParameters)
        {
            // An output that can never be written costs no waiting (they are opened, and checked again, later).
            refuseUnwritable (options.output, "output");

            if (options.stateOut.has_value())
                refuseUnwritable (*options.stateOut, "state");

            // Renamed into place one after the other, the state would replace the audio and report success.
            if (options.stateOut.has_value() && CheckedFileWriter::wouldReplaceSameFile (options.output.path, options.stateOut->path))
                throw UsageError { "the output '" + options.output.shown + "' and the state '" + options.stateOut->shown
                                   + "' name the same file; give each a file of its own" };
        }

        // A bad input is refused before the plug-in is even made, so that refusing costs next to nothing.
        Input in;
        in.rate = options.sampleRate.value_or (48000);
        juce::String inputWarning;

        if (options.input.has_value() && ! options.listParameters)
            in = readInput (options, inputWarning);

        hush::host::PluginHost host;

        if (options.listParameters)
        {
            listParameters (host);
            finishStandardOutput();
            return 0;
        }

        // Check every argument and read everything first, so that a mistake costs no waiting and leaves nothing behind.
        std::vector<std::pair<juce::String, float>> settings;
        for (const auto& id : options.settingOrder)
            settings.emplace_back (id, parseSetting (host, id, options.settings[id]));

        if (inputWarning.isNotEmpty())
            std::cerr << "hush-render: warning: " << inputWarning << "\n";

        if (options.input.has_value())
        {
            if (options.sampleRate && *options.sampleRate != in.rate)
            {
                in.audio = resample (in.audio, in.rate, *options.sampleRate);
                in.rate = *options.sampleRate;
            }

            if (options.seconds)
                in.audio.setSize (in.audio.getNumChannels(), juce::jmax (1, (int) std::lround (*options.seconds * in.rate)), true, true);
        }
        else
        {
            in.audio = makeTestSignal (in.rate, options.seconds.value_or (4.0));
        }

        auto& audio = in.audio;
        const auto rate = in.rate;

        std::optional<juce::MemoryBlock> state;
        if (options.stateIn.has_value())
            state = readState (*options.stateIn);

        std::optional<juce::File> preset;

        if (options.preset.has_value())
        {
            preset = presetFile (*options.preset);
            juce::ValueTree presetTree;
            const auto read = ZelkPresetMenu::PresetFile::read (*preset, presetTree);

            if (read.failed())
                throw UsageError { "cannot read preset '" + options.preset->shown + "': " + read.getErrorMessage() };
        }

        const int channels = audio.getNumChannels();

        if (! host.setChannelLayout (channels, channels))
            throw UsageError { "the plug-in refuses " + juce::String (channels) + " channels" };

        if (state)
            host.setState (*state);

        if (preset.has_value())
            if (auto* zelk = dynamic_cast<ZelkAudioProcessor*> (&host.processor()))
                if (const auto loaded = zelk->presets->readPresetFile (*preset); loaded.failed())
                    throw UsageError { "cannot load preset '" + options.preset->shown + "': " + loaded.getErrorMessage() };

        for (const auto& [id, value] : settings)
            host.setParameter (id, value);

        // Both outputs are opened before the render, so a folder that cannot be written costs no waiting.
        auto audioOut = openOutput (options.output, "output");
        std::unique_ptr<CheckedFileWriter> stateOut;
        if (options.stateOut.has_value())
            stateOut = openOutput (*options.stateOut, "state");

        auto& transport = host.playHead();
        transport.playing = options.playing;
        transport.bpm = options.bpm;
        if (options.bpm)
        {
            transport.timeSignature = juce::AudioPlayHead::TimeSignature { 4, 4 };
            transport.ppqPosition = 0.0;
        }
        transport.timeInSamples = 0;

        host.prepare (rate, options.blockSize);

        const bool showProgress = audio.getNumSamples() > rate;
        int lastPercent = -1;

        host.processInBlocks (audio, options.blockSize, [&] (int done, int total)
        {
            if (! showProgress)
                return;

            const int percent = (int) (100.0 * done / total);
            if (percent / 10 != lastPercent / 10)
            {
                std::cerr << "\rrendering " << percent << "%" << std::flush;
                lastPercent = percent;
            }
        });

        if (showProgress)
            std::cerr << "\n";

        if (juce::String reason; ! writeWav (*audioOut, audio, rate, in.bitsPerSample, reason))
            throw UsageError { "cannot write output '" + options.output.shown + "': " + reason };

        finish (*audioOut, options.output, "output");

        if (stateOut != nullptr)
        {
            const auto bytes = host.getState();
            stateOut->createStream()->write (bytes.getData(), bytes.getSize());
            finish (*stateOut, *options.stateOut, "state");
        }

        // Nothing is replaced until both files are complete on the disk.
        juce::String reason;
        if (! audioOut->commit (reason))
            throw UsageError { "cannot write output '" + options.output.shown + "': " + reason };
        if (stateOut != nullptr && ! stateOut->commit (reason))
            throw UsageError { "cannot write state '" + options.stateOut->shown + "': " + reason };

        reportClipping (audio, in.bitsPerSample);

        std::cerr << "wrote " << options.output.shown << " (" << channels << " ch, "
                  << rate << " Hz, " << juce::String (audio.getNumSamples() / rate, 2) << " s)\n";
        return 0;
    }
}

int main (int argc, char* argv[])
{
    // Started with standard output or error closed (by a launcher, a service manager), the next file the tool
    // opens would take its number, and the progress text would go into it.
    if (! OwnDescriptors::standInForClosedStandardDescriptors())
    {
        std::cerr << "hush-render: cannot open /dev/null in place of a closed standard descriptor: " << std::strerror (errno) << "\n";
        return 2;
    }

    // Before anything opens a descriptor of its own: only those the tool was given may be written through.
    OwnDescriptors::rememberInherited();

    // A file-size limit is one more way for a write to fail, and is reported as such.
    std::signal (SIGXFSZ, SIG_IGN);
    InterruptCleanup::install();

    juce::ScopedJuceInitialiser_GUI juce;
    juce::String refusal;
    const auto args = ZelkAudio::OutsideText::argumentsAsText (argc, argv, refusal);

    try
    {
        if (! args.has_value())
            throw UsageError { refusal };

        return run (*args);
    }
    catch (const UsageError& e)
    {
        std::cerr << "hush-render: " << e.message << "\n";
        return 2;
    }
}
