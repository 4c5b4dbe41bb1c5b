#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace hush::render
{
    /** A bad command line, input or output: one line for the user, and exit status 2. */
    struct UsageError
    {
        juce::String message;
    };

    /** A file named on the command line. Its bytes are the path the system opens, relative to the current folder,
        so that links and ".." go where the system takes them (after a link to a folder, ".." is that folder's
        real parent, not the text before it); messages show it as it was given. */
    struct PathArgument
    {
        std::string path;
        juce::String shown;

        static PathArgument fromArgument (const juce::String& text) { return { text.toStdString(), text }; }
    };

    /** What the command line asked hush-render to do. */
    struct RenderOptions
    {
        std::optional<PathArgument> input;
        PathArgument output = PathArgument::fromArgument ("hush-demo.wav");
        juce::StringPairArray settings;
        juce::StringArray settingOrder;
        std::optional<PathArgument> preset, stateIn, stateOut;
        std::optional<double> bpm, seconds;
        std::optional<int> sampleRate;
        bool playing = false;
        int blockSize = 512;
        bool listParameters = false;
        bool help = false;

        /** Throws UsageError for anything it cannot take as written. */
        static RenderOptions parse (const juce::StringArray& args);
    };

    /** A decimal number written out in full ("-3.5", "+2", ".5"), or nothing: no exponent, no second sign or
        point, nothing after it. */
    std::optional<double> parseDecimal (const juce::String& text);

    /** parseDecimal, then a range check and, where asked, a whole-number check; UsageError names what as the culprit. */
    double parseNumber (const juce::String& what, const juce::String& text, double minimum, double maximum, bool wholeNumber);

    extern const char* const usage;
}
