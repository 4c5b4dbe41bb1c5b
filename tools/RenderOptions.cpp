/*
 * Turns the command-line words into a RenderOptions in one left-to-right pass. A flag that takes a
 * value consumes the next word. Numbers go through parseNumber, which uses parseDecimal for the
 * form and then checks the range. Any word the parser cannot take stops it with a UsageError.
 */
#include "RenderOptions.h"

namespace hush::render
{
    const char* const usage =
        "usage: hush-render [--in FILE.wav] [--out FILE.wav] [--set id=value]... [--preset FILE]\n"
        "                   [--state-in FILE] [--state-out FILE] [--bpm N] [--playing] [--sample-rate HZ]\n"
        "                   [--block N] [--seconds S] [--list-params]\n"
        "The output keeps the input's sample format (32-bit integer files are written as 32-bit float); the\n"
        "built-in signal is written as 24-bit. --list-params shows each parameter's range or the texts --set also\n"
        "accepts.\n";

    std::optional<double> parseDecimal (const juce::String& text)
    {
        const auto t = text.trim();
        auto p = t.getCharPointer();

        if (*p == '+' || *p == '-')
            ++p;

        int digits = 0, points = 0;

        // Only digits and a single point may follow the optional sign. "1.2.3" fails at the second
        // point, and "1e3" fails at the "e".
        for (; ! p.isEmpty(); ++p)
        {
            if (*p >= '0' && *p <= '9')
                ++digits;
            else if (*p == '.' && points == 0)
                ++points;
            else
                return std::nullopt;
        }

        // Without this check, "", "-" and "." would pass the loop above; they hold no digit, so
        // they are refused.
        if (digits == 0)
            return std::nullopt;

        // The text is known to be a plain decimal by now, so this conversion does not meet an
        // exponent or any trailing text.
        return t.getDoubleValue();
    }

    double parseNumber (const juce::String& what, const juce::String& text, double minimum, double maximum, bool wholeNumber)
    {
        const auto value = parseDecimal (text);

        // "44100.5" fails the whole-number test, while "44100.0" passes because its floor equals
        // its value.
        if (! value || (wholeNumber && std::floor (*value) != *value))
            throw UsageError { what + " expects " + (wholeNumber ? "a whole number" : "a number") + ", got '" + text + "'" };

        // Both bounds are inclusive, so "--seconds 0" is accepted.
        if (*value < minimum || *value > maximum)
            throw UsageError { what + " must be between " + juce::String (minimum) + " and " + juce::String (maximum)
                               + ", got '" + text + "'" };

        return *value;
    }

    RenderOptions RenderOptions::parse (const juce::StringArray& args)
    {
        RenderOptions o;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            auto value = [&]() -> juce::String
            {
                // A flag in last place has no value to take.
                if (i + 1 >= args.size())
                    throw UsageError { arg + " needs a value" };
                // Advancing i here makes the loop skip the consumed value, so it is never read as
                // a flag.
                return args[++i];
            };

            // An empty name is no file: the system would find none there when the render is done.
            auto outputPath = [&]
            {
                const auto path = value();

                if (path.isEmpty())
                    throw UsageError { arg + " needs a file name, not an empty one" };

                return PathArgument::fromArgument (path);
            };

            // A flag given twice keeps only its last value.
            if (arg == "--in")                o.input = PathArgument::fromArgument (value());
            else if (arg == "--out")          o.output = outputPath();
            else if (arg == "--preset")       o.preset = PathArgument::fromArgument (value());
            else if (arg == "--state-in")     o.stateIn = PathArgument::fromArgument (value());
            else if (arg == "--state-out")    o.stateOut = outputPath();
            else if (arg == "--bpm")          o.bpm = parseNumber (arg, value(), 1.0, 1000.0, false);
            else if (arg == "--playing")      o.playing = true;
            else if (arg == "--sample-rate")  o.sampleRate = (int) parseNumber (arg, value(), 8000.0, 384000.0, true);
            else if (arg == "--block")        o.blockSize = (int) parseNumber (arg, value(), 1.0, 65536.0, true);
            else if (arg == "--seconds")      o.seconds = parseNumber (arg, value(), 0.0, 3600.0, false);
            else if (arg == "--list-params")  o.listParameters = true;
            else if (arg == "--help" || arg == "-h") o.help = true;
            else if (arg == "--set")
            {
                const auto setting = value();

                if (! setting.contains ("="))
                    throw UsageError { "--set expects id=value, got '" + setting + "'" };

                // The id ends at the first '=', so "gain=a=b" sets "gain" to "a=b".
                const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
                o.settings.set (id, setting.fromFirstOccurrenceOf ("=", false, false).trim());
                // Setting the same id again replaces its value, but the id keeps the position in
                // settingOrder that it was first given.
                o.settingOrder.addIfNotAlreadyThere (id);
            }
            else
                throw UsageError { "unknown argument '" + arg + "'" };
        }

        return o;
    }
}
