// Renders audio through the plug-in from the command line: a WAV file (or a built-in test signal) in, a WAV out.

#include "PluginHost.h"
#include "engine/ZelkAudioProcessor.h"
#include "presets/PresetFile.h"
#include "presets/ZelkPresets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
    struct UsageError
    {
        juce::String message;
    };

    struct Options
    {
        juce::File input, output { juce::File::getCurrentWorkingDirectory().getChildFile ("hush-demo.wav") };
        bool hasInput = false;
        juce::StringPairArray settings;
        juce::StringArray settingOrder;
        juce::File preset, stateIn, stateOut;
        std::optional<double> bpm, sampleRate, seconds;
        bool playing = false;
        int blockSize = 512;
        bool listParameters = false;
        bool help = false;
    };

    const char* const usage =
        "usage: hush-render [--in FILE.wav] [--out FILE.wav] [--set id=value]... [--preset FILE]\n"
        "                   [--state-in FILE] [--state-out FILE] [--bpm N] [--playing] [--sample-rate HZ]\n"
        "                   [--block N] [--seconds S] [--list-params]\n";

    double parseNumber (const juce::String& option, const juce::String& text, double minimum, double maximum)
    {
        const auto trimmed = text.trim();

        if (! trimmed.containsOnly ("0123456789.-+eE") || trimmed.isEmpty())
            throw UsageError { option + " expects a number, got '" + text + "'" };

        const auto value = trimmed.getDoubleValue();

        if (! std::isfinite (value) || value < minimum || value > maximum)
            throw UsageError { option + " must be between " + juce::String (minimum) + " and " + juce::String (maximum) };

        return value;
    }

    Options parseArguments (const juce::StringArray& args)
    {
        Options o;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            auto value = [&]() -> juce::String
            {
                if (i + 1 >= args.size())
                    throw UsageError { arg + " needs a value" };
                return args[++i];
            };

            if (arg == "--in")                { o.input = juce::File::getCurrentWorkingDirectory().getChildFile (value()); o.hasInput = true; }
            else if (arg == "--out")          o.output = juce::File::getCurrentWorkingDirectory().getChildFile (value());
            else if (arg == "--preset")       o.preset = juce::File::getCurrentWorkingDirectory().getChildFile (value());
            else if (arg == "--state-in")     o.stateIn = juce::File::getCurrentWorkingDirectory().getChildFile (value());
            else if (arg == "--state-out")    o.stateOut = juce::File::getCurrentWorkingDirectory().getChildFile (value());
            else if (arg == "--bpm")          o.bpm = parseNumber (arg, value(), 1.0, 1000.0);
            else if (arg == "--playing")      o.playing = true;
            else if (arg == "--sample-rate")  o.sampleRate = parseNumber (arg, value(), 8000.0, 384000.0);
            else if (arg == "--block")        o.blockSize = (int) parseNumber (arg, value(), 1.0, 65536.0);
            else if (arg == "--seconds")      o.seconds = parseNumber (arg, value(), 0.0, 3600.0);
            else if (arg == "--list-params")  o.listParameters = true;
            else if (arg == "--help" || arg == "-h") o.help = true;
            else if (arg == "--set")
            {
                const auto setting = value();

                if (! setting.contains ("="))
                    throw UsageError { "--set expects id=value, got '" + setting + "'" };

                const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
                o.settings.set (id, setting.fromFirstOccurrenceOf ("=", false, false).trim());
                o.settingOrder.addIfNotAlreadyThere (id);
            }
            else
                throw UsageError { "unknown argument '" + arg + "'" };
        }

        return o;
    }

    juce::MemoryBlock readWholeFile (const juce::File& file, const juce::String& what)
    {
        juce::MemoryBlock block;

        if (! file.existsAsFile() || ! file.loadFileAsData (block))
            throw UsageError { "cannot read " + what + " '" + file.getFullPathName() + "'" };

        return block;
    }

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

    // Writes next to the target and renames over it, so a failed render never leaves a partial file behind.
    void writeAtomically (const juce::File& target, const std::function<bool (std::unique_ptr<juce::FileOutputStream>)>& write,
                          const juce::String& what)
    {
        const juce::TemporaryFile temporary (target);
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

        if (! stream->openedOk() || ! write (std::move (stream)))
            throw UsageError { "cannot write " + what + " '" + target.getFullPathName() + "'" };

        if (! temporary.overwriteTargetFileWithTemporary())
            throw UsageError { "cannot write " + what + " '" + target.getFullPathName() + "'" };
    }

    void listParameters (hush::host::PluginHost& host)
    {
        std::cout << "id\tname\trange\tdefault\tunit\n";

        for (const auto& p : host.describeParameters())
        {
            juce::String range = juce::String (p.minimum) + ".." + juce::String (p.maximum);
            juce::String def (p.defaultValue);

            if (! p.choices.isEmpty())
            {
                juce::StringArray items;
                for (int i = 0; i < p.choices.size(); ++i)
                    items.add (juce::String (i) + "=" + p.choices[i]);
                range = items.joinIntoString (",");
            }

            std::cout << p.id << "\t" << p.name << "\t" << range << "\t" << def << "\t" << p.unit << "\n";
        }
    }

    void applySetting (hush::host::PluginHost& host, const juce::String& id, const juce::String& text)
    {
        auto* parameter = host.findParameter (id);

        if (parameter == nullptr)
            throw UsageError { "unknown parameter '" + id + "' (see --list-params)" };

        const auto trimmed = text.trim();
        float value = 0.0f;

        if (trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789.-+eE"))
            value = (float) trimmed.getDoubleValue();
        else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter); choice != nullptr && choice->choices.contains (trimmed, true))
            value = (float) choice->choices.indexOf (trimmed, true);
        else if (auto* toggle = dynamic_cast<juce::AudioProcessorParameter*> (parameter);
                 dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr
                 && (trimmed == toggle->getText (0.0f, 0) || trimmed == toggle->getText (1.0f, 0)))
            value = trimmed == toggle->getText (1.0f, 0) ? 1.0f : 0.0f;
        else
            throw UsageError { "--set " + id + " expects a number, got '" + text + "'" };

        const auto& range = parameter->getNormalisableRange();

        if (! std::isfinite (value) || value < range.start || value > range.end)
            throw UsageError { "--set " + id + " must be between " + juce::String (range.start) + " and " + juce::String (range.end) };

        host.setParameter (id, value);
    }

    int run (const juce::StringArray& args)
    {
        const auto options = parseArguments (args);

        if (options.help)
        {
            std::cout << usage;
            return 0;
        }

        hush::host::PluginHost host;

        if (options.listParameters)
        {
            listParameters (host);
            return 0;
        }

        // Read everything first, so that a bad argument leaves nothing behind.
        juce::AudioBuffer<float> audio;
        double rate = options.sampleRate.value_or (48000.0);

        if (options.hasInput)
        {
            juce::WavAudioFormat wav;
            auto stream = options.input.createInputStream();

            if (stream == nullptr)
                throw UsageError { "cannot read input '" + options.input.getFullPathName() + "'" };

            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

            if (reader == nullptr)
                throw UsageError { "input '" + options.input.getFullPathName() + "' is not a WAV file" };

            if (reader->numChannels < 1 || reader->numChannels > 2)
                throw UsageError { "input has " + juce::String (reader->numChannels) + " channels; mono or stereo only" };

            if (reader->lengthInSamples > (juce::int64) 3600 * 384000)
                throw UsageError { "input is longer than an hour" };

            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);

            if (options.sampleRate && *options.sampleRate != reader->sampleRate)
                audio = resample (audio, reader->sampleRate, *options.sampleRate);
            else
                rate = reader->sampleRate;

            if (options.seconds)
                audio.setSize (audio.getNumChannels(), juce::jmax (1, (int) std::lround (*options.seconds * rate)), true, true);
        }
        else
        {
            audio = makeTestSignal (rate, options.seconds.value_or (4.0));
        }

        std::optional<juce::MemoryBlock> state;
        if (options.stateIn != juce::File())
            state = readWholeFile (options.stateIn, "state");

        if (options.preset != juce::File())
        {
            juce::ValueTree presetTree;
            const auto read = ZelkPresetMenu::PresetFile::read (options.preset, presetTree);

            if (read.failed())
                throw UsageError { "cannot read preset '" + options.preset.getFullPathName() + "': " + read.getErrorMessage() };
        }

        const int channels = audio.getNumChannels();

        if (! host.setChannelLayout (channels, channels))
            throw UsageError { "the plug-in refuses " + juce::String (channels) + " channels" };

        if (state)
            host.setState (*state);

        if (options.preset != juce::File())
            if (auto* zelk = dynamic_cast<ZelkAudioProcessor*> (&host.processor()))
                if (const auto loaded = zelk->presets->readPresetFile (options.preset); loaded.failed())
                    throw UsageError { "cannot load preset '" + options.preset.getFullPathName() + "': " + loaded.getErrorMessage() };

        for (const auto& id : options.settingOrder)
            applySetting (host, id, options.settings[id]);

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

        writeAtomically (options.output, [&] (std::unique_ptr<juce::FileOutputStream> out)
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (out.get(), rate, (unsigned int) channels, 24, {}, 0));

            if (writer == nullptr)
                return false;

            out.release();  // the writer owns the stream now
            return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }, "output");

        if (options.stateOut != juce::File())
        {
            const auto bytes = host.getState();
            writeAtomically (options.stateOut, [&] (std::unique_ptr<juce::FileOutputStream> out)
            {
                return out->write (bytes.getData(), bytes.getSize()) && (out->flush(), out->getStatus().wasOk());
            }, "state");
        }

        std::cerr << "wrote " << options.output.getFullPathName() << " (" << channels << " ch, "
                  << rate << " Hz, " << juce::String (audio.getNumSamples() / rate, 2) << " s)\n";
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (args);
    }
    catch (const UsageError& e)
    {
        std::cerr << "hush-render: " << e.message << "\n";
        return 2;
    }
}
