// The twenty host parameters exactly as a host sees them: saved projects, automation lanes and the main panel's
// controls all refer to these IDs, ranges and their order, so any change here breaks existing sessions.

#include "engine/HushSwayMachineAudioProcessor.h"
#include "engine/bridge/GenWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Expected shape of one host parameter. Rows go in host order while kernelIndex jumps from 1
    // to 4, so kernel indices 2 and 3 have no host parameter.
    struct Golden
    {
        int kernelIndex;
        const char* id;
        const char* name;
        const char* label;
        const char* kind;  // "choice", "float" or "bool"
        // Range and default are in the parameter's own units and compared with exact float
        // equality, so each must be the very literal the processor uses, such as 0.1f for the
        // volume interval.
        float minimum, maximum, interval, defaultValue;
        // Text at the default. Flutter Speed Sync's 8 reads "1/16" and Warble Speed Sync's 17
        // reads "1/2" as note values. Volume's 0 reads "0.0" because its 0.1 step shows one
        // decimal.
        const char* defaultText;
        const char* stateTexts;  // choice items or "off|on" texts, joined with "|"; empty for float parameters
    };

    // Row k is compared with host parameter k, so reordering either the rows or the parameters
    // fails the test. Choice defaults are item indices, so Tape Flutter Type's 1 is "Sway".
    const Golden golden[] = {
        { 0,  "instabilitytype",  "Instability Type",   "",      "choice", 0,    1,    1,    0,    "Slow", "Slow|Jitter" },
        { 1,  "tapefluttertype",  "Tape Flutter Type",  "",      "choice", 0,    3,    1,    1,    "Sway", "Pristine|Sway|Wonky|Loose" },
        { 4,  "bright",           "Bright",             "%",     "float",  0,    100,  1,    0,    "0",    "" },
        { 5,  "dark",             "Dark",               "%",     "float",  0,    100,  1,    0,    "0",    "" },
        { 6,  "flutterspeedsync", "Flutter Speed Sync", "Notes", "float",  1,    13,   1,    8,    "1/16", "" },
        { 7,  "flutterspeedtime", "Flutter Speed Time", "Ms",    "float",  45,   500,  1,    100,  "100",  "" },
        { 8,  "flutter",          "Flutter",            "%",     "float",  0,    100,  1,    0,    "0",    "" },
        { 9,  "instability",      "Instability",        "%",     "float",  0,    100,  1,    50,   "50",   "" },
        { 10, "intensity",        "Intensity",          "%",     "float",  0,    100,  1,    100,  "100",  "" },
        { 11, "noise",            "Noise",              "%",     "float",  0,    100,  1,    0,    "0",    "" },
        { 12, "saturate",         "Saturate",           "%",     "float",  0,    100,  1,    0,    "0",    "" },
        { 13, "volume",           "Volume",             "dB",    "float",  -24,  24,   0.1f, 0,    "0.0",  "" },
        { 14, "warblespeedsync",  "Warble Speed Sync",  "Notes", "float",  14,   22,   1,    17,   "1/2",  "" },
        { 15, "warblespeedtime",  "Warble Speed Time",  "Ms",    "float",  500,  5000, 1,    1000, "1000", "" },
        { 16, "warblewidth",      "Warble Width",       "%",     "float",  0,    100,  1,    0,    "0",    "" },
        { 17, "warble",           "Warble",             "%",     "float",  0,    100,  1,    25,   "25",   "" },
        { 18, "width",            "Width",              "%",     "float",  0,    200,  1,    100,  "100",  "" },
        { 19, "fluttertimemode",  "Flutter Time Mode",  "",      "bool",   0,    1,    1,    0,    "Time", "Time|Sync" },
        { 20, "tonecontrol",      "Tone Control",       "",      "bool",   0,    1,    1,    1,    "On",   "Off|On" },
        { 21, "warbletimemode",   "Warble Time Mode",   "",      "bool",   0,    1,    1,    0,    "Time", "Time|Sync" },
    };

    // Tries the three JUCE parameter classes in turn; any other class gives "other", which no row
    // expects.
    const char* kindOf (juce::AudioProcessorParameter* parameter)
    {
        if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr) return "choice";
        if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)  return "float";
        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)   return "bool";
        return "other";
    }

    // Produces the joined form the golden rows use: choice items as they are, bool texts read at
    // normalised 0 and 1 with length 0 (no limit), and an empty string for floats.
    juce::String stateTextsOf (juce::RangedAudioParameter& parameter)
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
            return choice->choices.joinIntoString ("|");

        if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
            return parameter.getText (0.0f, 0) + "|" + parameter.getText (1.0f, 0);

        return {};
    }

    // Every value the parameter can hold, in its own units.
    std::vector<float> legalValues (const juce::RangedAudioParameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        // Counts the intervals between the ends, rounded because float division can land a hair
        // off a whole number: Volume's 48 / 0.1 gives 480 steps, so 481 values.
        const auto steps = (int) std::lround ((range.end - range.start) / range.interval);
        std::vector<float> values;

        // k runs up to steps inclusive so both ends are included; snapping turns each computed
        // value into what the parameter itself would store.
        for (int k = 0; k <= steps; ++k)
            values.push_back (range.snapToLegalValue (range.start + range.interval * (float) k));

        return values;
    }
}

// Byte-wise (strcmp) order puts capitals before "_", so "slider_FlutterSpeedSync..." sorts before
// "slider_Flutter_...". That is why Flutter's kernel index 8 follows both Flutter Speed rows.
TEST (HostParameters, KernelNamesAreInByteWiseOrder)
{
    std::vector<std::string> names;

    for (int i = 0; i < GenState::kNumParams; ++i)
        names.emplace_back (GenState::parameterInfo (i).name);

    // Twenty-two kernel names, two more than the twenty host parameters.
    ASSERT_EQ (names.size(), 22u);

    auto sorted = names;
    const auto byteWise = [] (const std::string& a, const std::string& b) { return std::strcmp (a.c_str(), b.c_str()) < 0; };
    std::sort (sorted.begin(), sorted.end(), byteWise);
    EXPECT_EQ (names, sorted);
    // Once the list is sorted, equal names would be neighbours, so adjacent_find finds any
    // duplicate.
    EXPECT_EQ (std::adjacent_find (names.begin(), names.end()), names.end()) << "two kernel parameters share a name";
}

TEST (HostParameters, GoldenTable)
{
    HushSwayMachineAudioProcessor processor;
    const auto& wrapper = processor.getGenWrapper();
    const auto& parameters = processor.getParameters();

    // Both counts are asserted first so the loop can index golden and the wrapper's lists by k
    // without running past either.
    ASSERT_EQ (parameters.size(), (int) std::size (golden));
    ASSERT_EQ (wrapper.getParameterList().ids.size(), (int) std::size (golden));

    for (int k = 0; k < parameters.size(); ++k)
    {
        const auto& g = golden[k];
        SCOPED_TRACE (g.id);

        // ASSERT ends this test before a null parameter is dereferenced.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[k]);
        ASSERT_NE (parameter, nullptr);
        const auto& range = parameter->getNormalisableRange();

        EXPECT_EQ (parameter->getParameterIndex(), k);
        EXPECT_EQ (parameter->getParameterID(), juce::String (g.id));
        // 1 is the version parseKernelParameterName gives a name without a "_v" suffix.
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (1024), juce::String (g.name));
        EXPECT_EQ (parameter->getLabel(), juce::String (g.label));
        EXPECT_STREQ (kindOf (parameter), g.kind);
        EXPECT_EQ (range.start, g.minimum);
        EXPECT_EQ (range.end, g.maximum);
        EXPECT_EQ (range.interval, g.interval);
        // A skew of 1 keeps the 0..1 mapping linear; skewForName returns 1 for names it doesn't
        // list.
        EXPECT_EQ (range.skew, 1.0f);
        // getDefaultValue is normalised, so it is turned back into units before comparing.
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), g.defaultValue);
        // A freshly built processor still holds its defaults, so the current text is the default
        // text.
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (g.defaultText));
        EXPECT_EQ (stateTextsOf (*parameter), juce::String (g.stateTexts));

        // The lists the editor builds its controls from describe the same parameter.
        EXPECT_EQ (wrapper.getParameterList().ids[k], juce::String (g.id));
        EXPECT_EQ (wrapper.getParameterList().names[k], juce::String (g.name));
        EXPECT_EQ (wrapper.getParameterList().kernelIndices[k], g.kernelIndex);
        // The kernel must already hold the host default; the comparison can be exact because every
        // default is a whole number.
        EXPECT_EQ (wrapper.getKernelParameter (g.kernelIndex), (double) g.defaultValue);
    }
}

TEST (HostParameters, EveryValueReadsBackFromItsOwnText)
{
    HushSwayMachineAudioProcessor processor;

    for (auto* p : processor.getParameters())
    {
        auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (p);
        SCOPED_TRACE (parameter.getParameterID());

        for (auto value : legalValues (parameter))
        {
            const auto normalised = parameter.convertTo0to1 (value);

            // JUCE's slider attachments ask with a length of 0, hosts with their own limit; both get the whole text.
            const auto text = parameter.getText (normalised, 0);
            ASSERT_FALSE (text.isEmpty()) << value;
            // ASSERT stops at the first mismatch instead of reporting every remaining value.
            ASSERT_EQ (parameter.getText (normalised, 1024), text);

            // getValueForText answers in 0..1, so the result goes back to units: Volume's -12.5
            // reads "-12.5" and must come back as -12.5 exactly.
            const auto parsed = parameter.convertFrom0to1 (parameter.getValueForText (text));
            ASSERT_EQ (parsed, value) << "'" << text << "'";
        }
    }
}
