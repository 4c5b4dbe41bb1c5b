/*
 * Checks GenValueTexts: unit labels, step-based number formatting, and the toText/fromText pairs
 * that textsForUnit and stateTexts return. textsForUnit picks its behaviour from the unit: plain
 * numbers, "Off" at the minimum for the Off units, note values for "Notes", and note names for
 * "Midipitch". Each pair is tested both ways, with the host's length argument and with malformed
 * or overflowing text.
 */
#include "engine/bridge/GenValueTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace GenValueTexts;

namespace
{
    // Text expected for the lowest volumes at step 0.1.
    const juce::String minusInfinity = juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e"));

    // Builds the expected text from whole tenths so it never goes through float formatting: -5
    // gives "-0.5" and 125 gives "12.5". The sign is added separately because -5 / 10 is 0 and
    // would lose it.
    juce::String tenthsText (int tenths)
    {
        const auto magnitude = std::abs (tenths);
        return juce::String (tenths < 0 ? "-" : "") + juce::String (magnitude / 10) + "." +
               juce::String (magnitude % 10);
    }
} // namespace

// Only exact, case-sensitive table names change. An "Off" ending is dropped only when the rest is
// in the table ("PercentOff" but not "MsOff"), and anything else comes back unchanged.
TEST (UnitLabel, TableOffEndingsAndPassThrough)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Bypass", "Not Bypassed | Bypassed"},
        {"OffOn", "Off | On"},
        {"Solo", "Not Soloed | Soloed"},
        {"Mute", "Not Muted | Muted"},
        {"Enabled", "Disabled | Enabled"},
        {"Link", "Unlinked | Linked"},
        {"MSHaas", "MidSide | Haas"},
        {"Percent", "%"},
        {"Stereo", "Mono | Stereo"},
        {"TimeMode", "Time | Sync"},
        {"NoteFreq", "Note | Frequency"},
        {"FreqNote", "Frequency | Note"},
        {"LayerReplace", "Layer | Replace"},
        {"PercentOff", "%"},
        {"TimeModeOff", "Time | Sync"},
        {"MsOff", "MsOff"},
        {"Off", "Off"},
        {"Ms", "Ms"},
        {"dB", "dB"},
        {"Notes", "Notes"},
        {"", ""},
        {"percent", "percent"},
        {"Percent ", "Percent "},
    };

    for (const auto& [unit, label] : cases)
        EXPECT_EQ (getUnitLabel (unit), juce::String::fromUTF8 (label)) << unit;
}

// Step 0.1 shows one decimal, and step 1 shows none unless the value has a fraction (2.5 gives
// "2.5"). Step 0.01 rounds to two decimals but keeps at least one ("0.5", "2.0"), and step 0 keeps
// the value's own digits. Non-zero values that round to zero show "0.0" without a sign, even at
// step 1. At step 0.1, values at or below -64 show minusInfinity.
TEST (FormatParameterValue, DecimalsFollowTheStep)
{
    struct Case
    {
        double value;
        double step;
        juce::String text;
    };
    const std::vector<Case> cases = {
        {0.0, 0.1, "0.0"},
        {-24.0, 0.1, "-24.0"},
        {24.0, 0.1, "24.0"},
        {3.5, 0.1, "3.5"},
        {-0.5, 0.1, "-0.5"},
        {-12.5, 0.1, "-12.5"},
        {-0.04, 0.1, "0.0"},
        {0.04, 0.1, "0.0"},
        {-0.004, 0.01, "0.0"},
        {0.00005, 0.01, "0.0"},
        {-0.00005, 0.1, "0.0"},
        {1e-5, 1.0, "0.0"},
        {-70.0, 0.1, minusInfinity},
        {-64.0, 0.1, minusInfinity},
        {-63.9, 0.1, "-63.9"},
        {50.0, 1.0, "50"},
        {1000.0, 1.0, "1000"},
        {0.0, 1.0, "0"},
        {-80.0, 1.0, "-80"},
        {2.5, 1.0, "2.5"},
        {0.25, 0.01, "0.25"},
        {0.5, 0.01, "0.5"},
        {2.0, 0.01, "2.0"},
        {7.0, 0.0, "7.0"},
        {0.123456, 0.0, "0.123456"},
        {0.1234, (double)0.001f, "0.123"},
        {1234567.5, 0.1, "1234567.5"},
        // Snapped floats arrive a hair off the grid; rounding, not cutting, keeps the digit.
        {(double)-0.79999995f, (double)0.1f, "-0.8"},
        {3.19, 0.1, "3.2"},
        {0.299999, 0.1, "0.3"},
        {1.999, 0.01, "2.0"}, // rounding onto a whole number still shows one decimal
        {12.04, 0.1, "12.0"},
        {-0.96, 0.1, "-1.0"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatParameterValue (c.value, c.step), c.text) << c.value << " step " << c.step;
}

// Walks Volume's 481 steps from -24.0 to 24.0. The text must match tenthsText whichever of three
// float spellings of the step arrives, and the parsed text, once snapped, must land on the same
// step.
TEST (NumberTexts, EveryVolumeStepShowsItsDecimalAndParsesBack)
{
    const juce::NormalisableRange<float> range (-24.0f, 24.0f, 0.1f);
    const auto texts = textsForUnit ("dB", 0.1f, -24.0f);

    for (int tenths = -240; tenths <= 240; ++tenths)
    {
        const auto expected = tenthsText (tenths);
        const auto snapped = range.snapToLegalValue ((float)tenths / 10.0f);

        // What the host hands over: the stored value, and the value after a round trip through 0..1.
        const float shown[] = {snapped, range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (snapped))),
                               -24.0f + 0.1f * (float)(tenths + 240)};

        for (auto value : shown)
        {
            const auto text = texts.toText (value, 0);
            EXPECT_EQ (text, expected) << "value " << value;
            EXPECT_EQ (range.snapToLegalValue (texts.fromText (text)), range.snapToLegalValue (value)) << text;
        }
    }
}

// A positive length cuts from the start without rounding, so "-12.5" at 3 becomes "-12"; zero or a
// negative length leaves the text whole.
TEST (NumberTexts, MaximumLengthOfZeroOrLessMeansNoLimit)
{
    const auto percent = textsForUnit ("Percent", 1.0f, 0.0f);
    const auto volume = textsForUnit ("dB", 0.1f, -24.0f);

    struct Case
    {
        const GenValueTexts::FloatTexts* texts;
        float value;
        int length;
        const char* text;
    };
    const std::vector<Case> cases = {
        {&percent, 50.0f, 0, "50"},  {&percent, 50.0f, -1, "50"},  {&percent, 50.0f, 1, "5"},
        {&percent, 50.0f, 2, "50"},  {&percent, 50.0f, 100, "50"}, {&volume, -12.5f, 0, "-12.5"},
        {&volume, -12.5f, 3, "-12"}, {&volume, 0.0f, 1, "0"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.texts->toText (c.value, c.length), juce::String (c.text)) << c.value << " / " << c.length;
}

// fromText reads optional spaces, a sign touching the digits, and digits with "." and an exponent,
// stopping at the first other character ("12,5" is 12). Text with no leading number, "nan" and
// "inf" included, gives 0.
TEST (NumberTexts, ParseTakesTheLeadingNumberOnly)
{
    const auto texts = textsForUnit ("dB", 0.1f, -24.0f);

    const std::vector<std::pair<const char*, float>> cases = {
        {"-12.5 dB", -12.5f}, {"abc", 0.0f},  {"", 0.0f},      {"  7", 7.0f},  {"+3", 3.0f},
        {".5", 0.5f},         {"-.5", -0.5f}, {"12,5", 12.0f}, {"1e1", 10.0f}, {"5%", 5.0f},
        {"nan", 0.0f},        {"inf", 0.0f},  {"-inf", 0.0f},  {"dB 3", 0.0f}, {"- 3", 0.0f},
    };

    for (const auto& [text, value] : cases)
        EXPECT_EQ (texts.fromText (text), value) << text;

    // Overflow must not hand a non-finite value to the parameter.
    EXPECT_TRUE (std::isfinite (texts.fromText ("1e999")));
    // The overflowing value stays past the range's end on the side of its sign.
    EXPECT_GT (texts.fromText ("1e999"), 24.0f);
    EXPECT_LT (texts.fromText ("-1e999"), -24.0f);
}

// At the minimum the text is "Off" whatever the length. Only "Off" exactly reads back as the
// minimum; other spellings read as text with no number, which gives 0, as msOff's "off" shows.
TEST (NumberTexts, OffAtTheMinimum)
{
    const auto percentOff = textsForUnit ("PercentOff", 1.0f, 0.0f);

    EXPECT_EQ (percentOff.toText (0.0f, 0), "Off");
    EXPECT_EQ (percentOff.toText (0.0f, 1), "Off"); // the length limit does not cut "Off"
    EXPECT_EQ (percentOff.toText (1.0f, 0), "1");
    EXPECT_EQ (percentOff.toText (50.0f, 1), "5");

    const std::vector<std::pair<const char*, float>> parses = {
        {"Off", 0.0f}, {"off", 0.0f}, {"OFF", 0.0f}, {"25", 25.0f}, {" Off", 0.0f},
    };
    for (const auto& [text, value] : parses)
        EXPECT_EQ (percentOff.fromText (text), value) << text;

    // With a non-zero minimum only the exact "Off" maps to it.
    const auto msOff = textsForUnit ("MsOff", 1.0f, 10.0f);
    EXPECT_EQ (msOff.toText (10.0f, 0), "Off");
    EXPECT_EQ (msOff.toText (11.0f, 0), "11");
    EXPECT_EQ (msOff.fromText ("Off"), 10.0f);
    EXPECT_EQ (msOff.fromText ("off"), 0.0f);
}

// Indices 1 to 22 run triplet, straight, dotted for each value from 1/64 to 1/2, then 1/1 to 4/1.
// Reading back ignores case.
TEST (NoteValueTexts, AllIndicesBothWays)
{
    const char* texts[] = {"1/64T", "1/64", "1/64D", "1/32T", "1/32", "1/32D", "1/16T", "1/16", "1/16D", "1/8T", "1/8",
                           "1/8D",  "1/4T", "1/4",   "1/4D",  "1/2T", "1/2",   "1/2D",  "1/1",  "2/1",   "3/1",  "4/1"};

    for (int i = 1; i <= 22; ++i)
    {
        EXPECT_EQ (noteValueToText ((float)i), juce::String (texts[i - 1]));
        EXPECT_EQ (noteValueFromText (texts[i - 1]), (float)i);
        EXPECT_EQ (noteValueFromText (juce::String (texts[i - 1]).toLowerCase ()), (float)i);
    }
}

// toText drops the fraction before looking up, so 8.9 reads as 8, "1/16". Anything below 1, from
// 23 up, NaN or huge gives "N/A". fromText needs an exact match apart from case, with no trimming,
// and returns -1 otherwise.
TEST (NoteValueTexts, TruncationAndOutOfRange)
{
    const std::vector<std::pair<float, const char*>> toText = {
        {8.9f, "1/16"}, {1.0f, "1/64T"}, {22.99f, "4/1"}, {0.99f, "N/A"},
        {0.0f, "N/A"},  {23.0f, "N/A"},  {-1.0f, "N/A"},  {std::numeric_limits<float>::quiet_NaN (), "N/A"},
        {1e30f, "N/A"},
    };
    for (const auto& [value, text] : toText)
        EXPECT_EQ (noteValueToText (value), juce::String (text)) << value;

    const std::vector<std::pair<const char*, float>> fromText = {
        {"1/8t", 10.0f}, {"1/2d", 18.0f}, {"1/3", -1.0f}, {"", -1.0f}, {" 1/8", -1.0f}, {"1/8 ", -1.0f}, {"N/A", -1.0f},
    };
    for (const auto& [text, value] : fromText)
        EXPECT_EQ (noteValueFromText (text), value) << text;

    // The host's length limit is ignored for note values.
    const auto notes = textsForUnit ("Notes", 1.0f, 1.0f);
    EXPECT_EQ (notes.toText (10.0f, 1), "1/8T");
    EXPECT_EQ (notes.toText (10.0f, 0), "1/8T");
    EXPECT_EQ (notes.fromText ("1/4d"), 15.0f);
}

TEST (NoteNameTexts, ValueToText)
{
    const auto pitch = textsForUnit ("Midipitch", 1.0f, 0.0f);

    struct Case
    {
        float value;
        int length;
        const char* text;
    };
    const std::vector<Case> cases = {
        {22.0f, 0, "A#-1"}, {60.0f, 0, "C3"}, {0.0f, 0, "C-2"},
        {127.0f, 0, "G8"},  {60.7f, 0, "C3"}, {-0.5f, 0, "C-2"},
        {128.0f, 0, ""},    {-1.0f, 0, ""},   {std::numeric_limits<float>::quiet_NaN (), 0, ""},
        {61.0f, 1, "C"},    {61.0f, 2, "C#"}, {61.0f, -3, "C#3"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (pitch.toText (c.value, c.length), juce::String (c.text)) << c.value << " / " << c.length;
}

// The letter comes first, then "#" or "b", then the octave, with letter and flat sign read in any
// case: "a4" is (4 + 2) * 12 + 9 = 81. A missing octave counts as 0 ("C" is 24), and a letter
// outside A to G counts one below C, so "H3" is 59 and empty text is 23.
TEST (NoteNameTexts, TextToValue)
{
    const std::vector<std::pair<const char*, float>> cases = {
        {"C3", 60.0f},  {"a4", 81.0f},  {"db3", 61.0f}, {"C-2", 0.0f}, {"Db-1", 13.0f}, {"C#3", 61.0f}, {"dB3", 61.0f},
        {"DB3", 61.0f}, {"Bb2", 58.0f}, {"G8", 127.0f}, {"H3", 59.0f}, {"C", 24.0f},    {"", 23.0f},    {"c#-2", 1.0f},
    };

    const auto pitch = textsForUnit ("Midipitch", 1.0f, 0.0f);
    for (const auto& [text, value] : cases)
        EXPECT_EQ (pitch.fromText (text), value) << text;

    // Every note's own text must read back to that note.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (pitch.fromText (pitch.toText ((float)note, 0)), (float)note) << note;
}

// The two states are the halves of getUnitLabel's "off | on" label. A label with no " | " becomes
// the off text with an empty on text, as "Ms" shows. fromText is true only for the exact on text,
// case and spaces included.
TEST (StateTexts, TakenFromTheUnitLabel)
{
    struct Case
    {
        const char* unit;
        const char* off;
        const char* on;
    };
    const std::vector<Case> cases = {
        {"TimeMode", "Time", "Sync"},  {"OffOn", "Off", "On"}, {"Bypass", "Not Bypassed", "Bypassed"},
        {"MSHaas", "MidSide", "Haas"}, {"Ms", "Ms", ""},       {"", "", ""},
    };

    for (const auto& c : cases)
    {
        const auto texts = stateTexts (c.unit);
        EXPECT_EQ (texts.toText (false, 0), juce::String (c.off)) << c.unit;
        EXPECT_EQ (texts.toText (true, 1), juce::String (c.on)) << c.unit; // length is ignored
        EXPECT_EQ (texts.fromText (c.on), true) << c.unit;
    }

    const auto timeMode = stateTexts ("TimeMode");
    const std::vector<std::pair<const char*, bool>> parses = {
        {"Sync", true}, {"sync", false}, {"Time", false}, {"Sync ", false}, {"1", false}, {"", false},
    };
    for (const auto& [text, state] : parses)
        EXPECT_EQ (timeMode.fromText (text), state) << text;
}
