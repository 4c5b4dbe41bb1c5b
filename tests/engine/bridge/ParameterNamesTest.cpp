/*
 * Pins down how parseKernelParameterName splits a kernel parameter's full name into kind, id,
 * display name, unit, step, list items, version and internal word, and which names become host
 * parameters. Case tables feed expectParsed or direct checks, with the input name attached to
 * every failure. splitBeforeCapitals and skewForName are tested directly as well, using the same
 * name spellings.
 */
#include "engine/bridge/GenParameterNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Every field the parser's result is compared on; items stays empty except for list names.
    struct Expected
    {
        const char* fullName;
        const char* kind;
        const char* id;
        const char* displayName;
        const char* unit;
        // Sliders expect the step read from their last two tokens, or 0 when those can't be read.
        // Every other kind expects 0.01.
        float step;
        std::vector<const char*> items;
        // 1 unless the name ends in a "_v" suffix.
        int version;
    };

    // Builds a StringArray so the items can be compared with EXPECT_EQ against the parser's array.
    juce::StringArray toArray (const std::vector<const char*>& items)
    {
        juce::StringArray a;
        for (auto* i : items)
            a.add (i);
        return a;
    }

    // Compares all seven fields. The step uses EXPECT_FLOAT_EQ, which allows a few ulps, because
    // it is parsed from digit groups rather than written as a literal.
    void expectParsed (const Expected& e)
    {
        SCOPED_TRACE (e.fullName);
        const auto p = parseKernelParameterName (e.fullName);
        EXPECT_EQ (p.kind, juce::String (e.kind));
        EXPECT_EQ (p.id, juce::String (e.id));
        EXPECT_EQ (p.displayName, juce::String (e.displayName));
        EXPECT_EQ (p.unit, juce::String (e.unit));
        EXPECT_FLOAT_EQ (p.step, e.step);
        EXPECT_EQ (p.items, toArray (e.items));
        EXPECT_EQ (p.version, e.version);
    }

    // The kernel's 22 names in kernel index order.
    const std::vector<Expected> kernelNames = {
        {"list_InstabilityType_2_Slow_Jitter",
         "list",
         "instabilitytype",
         "Instability Type",
         "",
         0.01f,
         {"Slow", "Jitter"},
         1},
        {"list_TapeFlutterType_4_Pristine_Sway_Wonky_Loose",
         "list",
         "tapefluttertype",
         "Tape Flutter Type",
         "",
         0.01f,
         {"Pristine", "Sway", "Wonky", "Loose"},
         1},
        {"playhead_bpm", "playhead", "bpm", "", "bpm", 0.01f, {}, 1},
        {"playhead_isPlaying", "playhead", "isplaying", "Playing", "isPlaying", 0.01f, {}, 1},
        {"slider_Bright_Percent_1_0", "slider", "bright", "Bright", "Percent", 1.0f, {}, 1},
        {"slider_Dark_Percent_1_0", "slider", "dark", "Dark", "Percent", 1.0f, {}, 1},
        {"slider_FlutterSpeedSync_Notes_1_0", "slider", "flutterspeedsync", "Flutter Speed Sync", "Notes", 1.0f, {}, 1},
        {"slider_FlutterSpeedTime_Ms_1_0", "slider", "flutterspeedtime", "Flutter Speed Time", "Ms", 1.0f, {}, 1},
        {"slider_Flutter_Percent_1_0", "slider", "flutter", "Flutter", "Percent", 1.0f, {}, 1},
        {"slider_Instability_Percent_1_0", "slider", "instability", "Instability", "Percent", 1.0f, {}, 1},
        {"slider_Intensity_Percent_1_0", "slider", "intensity", "Intensity", "Percent", 1.0f, {}, 1},
        {"slider_Noise_Percent_1_0", "slider", "noise", "Noise", "Percent", 1.0f, {}, 1},
        {"slider_Saturate_Percent_1_0", "slider", "saturate", "Saturate", "Percent", 1.0f, {}, 1},
        {"slider_Volume_dB_0_1", "slider", "volume", "Volume", "dB", 0.1f, {}, 1},
        {"slider_WarbleSpeedSync_Notes_1_0", "slider", "warblespeedsync", "Warble Speed Sync", "Notes", 1.0f, {}, 1},
        {"slider_WarbleSpeedTime_Ms_1_0", "slider", "warblespeedtime", "Warble Speed Time", "Ms", 1.0f, {}, 1},
        {"slider_WarbleWidth_Percent_1_0", "slider", "warblewidth", "Warble Width", "Percent", 1.0f, {}, 1},
        {"slider_Warble_Percent_1_0", "slider", "warble", "Warble", "Percent", 1.0f, {}, 1},
        {"slider_Width_Percent_1_0", "slider", "width", "Width", "Percent", 1.0f, {}, 1},
        {"toggle_FlutterTimeMode_TimeMode", "toggle", "fluttertimemode", "Flutter Time Mode", "TimeMode", 0.01f, {}, 1},
        {"toggle_ToneControl_OffOn", "toggle", "tonecontrol", "Tone Control", "OffOn", 0.01f, {}, 1},
        {"toggle_WarbleTimeMode_TimeMode", "toggle", "warbletimemode", "Warble Time Mode", "TimeMode", 0.01f, {}, 1},
    };
} // namespace

TEST (KernelParameterName, ParsesEveryKernelParameter)
{
    for (const auto& e : kernelNames)
        expectParsed (e);
}

// Playhead names make no host parameter. Filtering the kernel list keeps its order, and that order
// is the host order GoldenTable checks.
TEST (KernelParameterName, HostParametersAreTheTwentyNonPlayheadNamesInKernelOrder)
{
    juce::StringArray ids;
    for (const auto& e : kernelNames)
    {
        const auto p = parseKernelParameterName (e.fullName);
        if (p.makesHostParameter ())
            ids.add (p.id);
    }

    const juce::StringArray expected{"instabilitytype",
                                     "tapefluttertype",
                                     "bright",
                                     "dark",
                                     "flutterspeedsync",
                                     "flutterspeedtime",
                                     "flutter",
                                     "instability",
                                     "intensity",
                                     "noise",
                                     "saturate",
                                     "volume",
                                     "warblespeedsync",
                                     "warblespeedtime",
                                     "warblewidth",
                                     "warble",
                                     "width",
                                     "fluttertimemode",
                                     "tonecontrol",
                                     "warbletimemode"};
    EXPECT_EQ (ids, expected);
}

// The kind is matched without regard to case ("SLIDER") but only as a whole token, so "sliders"
// fails. A bare "slider" with no "_" still counts; an empty name doesn't.
TEST (KernelParameterName, OnlyFiveKindsMakeHostParameters)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"slider_A_None_1_0", true},   {"float_A_None_1_0", true},
        {"list_A_2_B_C", true},        {"toggle_A_OffOn", true},
        {"bool_A_OffOn", true},        {"SLIDER_A_None_1_0", true},
        {"playhead_bpm", false},       {"internal_blocksize", false},
        {"latencysamples_x", false},   {"enum_A_B", false},
        {"global_A", false},           {"slider", true},
        {"sliders_A_None_1_0", false}, {"", false},
    };

    for (const auto& [name, makes] : cases)
        EXPECT_EQ (parseKernelParameterName (name).makesHostParameter (), makes) << name;
}

// A final token of "v" followed only by "v"s and digits is cut off, and its digits, with every "v"
// removed, become the version. An empty rest gives 0, and too many digits stop at the int maximum.
TEST (KernelParameterName, VersionSuffix)
{
    struct Case
    {
        const char* fullName;
        int version;
        const char* name;
        const char* id;
    };
    // When nothing is cut, the extra token shifts the positions the slider rules read, so "dB"
    // lands in the id: "slider_Gain_dB_0_5_3" gives "gain db".
    const std::vector<Case> cases = {
        {"slider_Gain_dB_0_5_v3", 3, "slider_Gain_dB_0_5", "gain"},
        {"slider_Gain_dB_0_5_v12", 12, "slider_Gain_dB_0_5", "gain"},
        {"slider_Gain_dB_0_5_v1v2", 12, "slider_Gain_dB_0_5", "gain"}, // every "v" is dropped
        {"slider_Gain_dB_0_5_vv7", 7, "slider_Gain_dB_0_5", "gain"},
        {"slider_Gain_dB_0_5_v", 0, "slider_Gain_dB_0_5", "gain"}, // empty remainder counts
        {"slider_Gain_dB_0_5_v0", 0, "slider_Gain_dB_0_5", "gain"},
        {"slider_Gain_dB_0_5_v99999999999", 2147483647, "slider_Gain_dB_0_5", "gain"},
        {"slider_Gain_dB_0_5", 1, "slider_Gain_dB_0_5", "gain"},
        {"slider_Gain_dB_0_5_V3", 1, "slider_Gain_dB_0_5_V3", "gain db"}, // capital V is no suffix
        {"slider_Gain_dB_0_5_3", 1, "slider_Gain_dB_0_5_3", "gain db"},
        {"slider_Gain_dB_0_5_vintage", 1, "slider_Gain_dB_0_5_vintage", "gain db"},
        {"slider_Gain_dB_0_5_v2a", 1, "slider_Gain_dB_0_5_v2a", "gain db"},
        {"playhead_bpm_v2", 2, "playhead_bpm", "bpm"},
        {"v4", 4, "v4", ""}, // no "_": nothing to cut, but the hint is still read
    };

    for (const auto& c : cases)
    {
        const auto p = parseKernelParameterName (c.fullName);
        EXPECT_EQ (p.version, c.version) << c.fullName;
        EXPECT_EQ (p.name, juce::String (c.name)) << c.fullName;
        EXPECT_EQ (p.id, juce::String (c.id)) << c.fullName;
    }

    // After the suffix is cut, the slider tokens read as usual: unit "dB" and step "0_5" as 0.5.
    const auto gain = parseKernelParameterName ("slider_Gain_dB_0_5_v3");
    EXPECT_EQ (gain.unit, "dB");
    EXPECT_FLOAT_EQ (gain.step, 0.5f);
}

// Sliders read their last two tokens as a step's whole and fractional digits, the token before as
// the unit ("None" meaning none), and the rest as the name. The id is the name lowercased with "_"
// as a space, and a "DBG" token joins the next token with "-".
TEST (KernelParameterName, SliderTokensAndFallbacks)
{
    // Display names match splitBeforeCapitals on the name with "_" as a space. So "Two_Words"
    // gives "Two  Words" with two spaces, and "lower" gives empty text.
    const std::vector<Expected> cases = {
        {"slider_Volume_dB_0_1", "slider", "volume", "Volume", "dB", 0.1f, {}, 1},
        {"float_Mix_Percent_0_01", "float", "mix", "Mix", "Percent", 0.01f, {}, 1},
        {"slider_Big_Hz_12_25", "slider", "big", "Big", "Hz", 12.25f, {}, 1},
        {"slider_Time_None_1_0", "slider", "time", "Time", "", 1.0f, {}, 1},
        {"Slider_Time_Ms_1_0", "slider", "time", "Time", "Ms", 1.0f, {}, 1},
        {"slider_DBG_Level_Percent_1_0", "slider", "dbg-level", "DBG- Level", "Percent", 1.0f, {}, 1},
        {"slider_Pre_DBG_Post_Ms_1_0", "slider", "pre dbg-post", "Pre  DBG- Post", "Ms", 1.0f, {}, 1},
        {"slider_MSHaas_None_1_0", "slider", "mshaas", "MSHaas", "", 1.0f, {}, 1},
        {"slider_Two_Words_Ms_1_0", "slider", "two words", "Two  Words", "Ms", 1.0f, {}, 1},
        {"slider_lower_Ms_1_0", "slider", "lower", "", "Ms", 1.0f, {}, 1},
        // Steps whose digit groups are no number give 0, a continuous range.
        {"slider_Gain_dB_x_y", "slider", "gain", "Gain", "dB", 0.0f, {}, 1},
        {"slider_Gain_dB_1_y", "slider", "gain", "Gain", "dB", 1.0f, {}, 1},
        {"slider_Gain_dB__5", "slider", "gain", "Gain", "dB", 0.5f, {}, 1},
        // Missing "_": the rules that take "after the last" or "before the first" keep the whole text.
        {"slider_Gain_dB_1", "slider", "gain", "Gain", "Gain", 0.0f, {}, 1},
        {"slider_Gain", "slider", "gain", "Gain", "Gain", 0.0f, {}, 1},
        {"slider", "slider", "", "", "", 0.0f, {}, 1},
        {"slider_", "slider", "", "", "", 0.0f, {}, 1},
    };

    for (const auto& e : cases)
        expectParsed (e);
}

// List names skip the count token without using it: "9" with two items still gives two, and "0"
// with none gives none. Items split like display names, so "low" becomes empty, and empty tokens
// stay as empty items.
TEST (KernelParameterName, ListItemsAreCountedAndSplitBeforeCapitals)
{
    const std::vector<Expected> cases = {
        {"list_TapeFlutterType_4_Pristine_Sway_Wonky_Loose",
         "list",
         "tapefluttertype",
         "Tape Flutter Type",
         "",
         0.01f,
         {"Pristine", "Sway", "Wonky", "Loose"},
         1},
        {"list_Mode_9_LowCut_HighShelf", "list", "mode", "Mode", "", 0.01f, {"Low Cut", "High Shelf"}, 1},
        {"list_Mode_2_low_High", "list", "mode", "Mode", "", 0.01f, {"", "High"}, 1},
        {"list_Mode_3_A__B", "list", "mode", "Mode", "", 0.01f, {"A", "", "B"}, 1},
        {"list_Mode_2_A_", "list", "mode", "Mode", "", 0.01f, {"A", ""}, 1},
        {"list_Mode_0", "list", "mode", "Mode", "", 0.01f, {}, 1},
        {"list_Mode_2_Slow_Jitter_v5", "list", "mode", "Mode", "", 0.01f, {"Slow", "Jitter"}, 5},
        {"list_DBG_Mode_2_A_B", "list", "dbg-mode", "DBG- Mode", "", 0.01f, {"A", "B"}, 1},
        // The name part is whatever precedes the first occurrence of the remaining tokens.
        {"list_AB_B", "list", "a", "A", "", 0.01f, {}, 1},
        {"list_Mode", "list", "", "", "", 0.01f, {}, 1},
    };

    for (const auto& e : cases)
        expectParsed (e);
}

// A toggle's last token is its unit, with "None" meaning none. With a single token, as in
// "toggle_Solo", that token serves as both name and unit.
TEST (KernelParameterName, TogglesTakeTheirUnitFromTheLastToken)
{
    const std::vector<Expected> cases = {
        {"toggle_ToneControl_OffOn", "toggle", "tonecontrol", "Tone Control", "OffOn", 0.01f, {}, 1},
        {"bool_Link_Link", "bool", "link", "Link", "Link", 0.01f, {}, 1},
        {"toggle_Mute_None", "toggle", "mute", "Mute", "", 0.01f, {}, 1},
        {"toggle_Solo", "toggle", "solo", "Solo", "Solo", 0.01f, {}, 1},
    };

    for (const auto& e : cases)
        expectParsed (e);
}

// The kind matches in any case, while the rest of a playhead name keeps its case; only a version
// suffix is removed.
TEST (KernelParameterName, PlayheadNameIsTheFullNameWithoutVersion)
{
    EXPECT_EQ (parseKernelParameterName ("playhead_isPlaying").name, "playhead_isPlaying");
    EXPECT_EQ (parseKernelParameterName ("playhead_isplaying").name, "playhead_isplaying");
    EXPECT_EQ (parseKernelParameterName ("playhead_ppqPosition_v2").name, "playhead_ppqPosition");
    EXPECT_EQ (parseKernelParameterName ("PlayHead_bpm").kind, "playhead");
}

// The word is the token after "internal", lowercased, with later tokens ignored. No token gives
// empty, and other kinds never get a word.
TEST (KernelParameterName, InternalWord)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"internal_parameterchange", "parameterchange"},
        {"internal_blocksize", "blocksize"},
        {"internal_BlockSize_None", "blocksize"},
        {"internal_blocksize_Foo_Samples", "blocksize"},
        {"internal_ParameterChange_Now_None", "parameterchange"},
        {"internal", ""},
    };

    for (const auto& [name, word] : cases)
        EXPECT_EQ (parseKernelParameterName (name).internalWord, juce::String (word)) << name;

    EXPECT_EQ (parseKernelParameterName ("slider_blocksize_None_1_0").internalWord, "");
}

// A space goes before each ASCII capital whose previous character isn't a capital, and text before
// the first capital is dropped. So "ABCdEf" splits only at "E", "Low2Cut" at the "C" after the
// digit, and "DBG-Gain" at the "G" after "-".
TEST (SplitBeforeCapitals, WordsStartAtCapitalsNotFollowingCapitals)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"FlutterSpeedSync", "Flutter Speed Sync"},
        {"MSHaas", "MSHaas"},
        {"DBG-Gain", "DBG- Gain"},
        {"isPlaying", "Playing"},
        {"lower", ""},
        {"", ""},
        {"A", "A"},
        {"ABCdEf", "ABCd Ef"},
        {"Low2Cut", "Low2 Cut"},
        {"LowCut HighShelf", "Low Cut  High Shelf"},
        {"\xc3\x84rgerAb", "Ab"}, // only ASCII capitals start words
    };

    for (const auto& [in, out] : cases)
        EXPECT_EQ (splitBeforeCapitals (juce::String::fromUTF8 (in)), juce::String (out)) << in;
}

// The first listed name found anywhere in the text, matched with case, sets the skew, and
// crossover names also set the interval to 1. "DuckAmountSubFrequency" gets 0.4 and
// "SubFrequencyCrossoverMid" gets 0.3, so DuckAmount and the crossover names are checked before
// SubFrequency. An unmatched text gives 1.
TEST (SkewForName, FirstMatchingNameWins)
{
    struct Case
    {
        const char* rest;
        float skew;
        float interval;
    };
    const std::vector<Case> cases = {
        {"Volume", 1.0f, 0.1f},
        {"DetectionGain", 0.3f, 0.1f},
        {"DuckAmount", 0.4f, 0.1f},
        {"CrossoverLow", 0.3f, 1.0f},
        {"CrossoverMid", 0.3f, 1.0f},
        {"CrossoverHigh", 0.3f, 1.0f},
        {"SubFrequency", 0.47f, 0.1f},
        {"Sidechain DetectionGain", 0.3f, 0.1f},
        {"DuckAmountSubFrequency", 0.4f, 0.1f},
        {"SubFrequencyCrossoverMid", 0.3f, 1.0f},
        {"detectiongain", 1.0f, 0.1f},
        {"Crossover", 1.0f, 0.1f},
    };

    for (const auto& c : cases)
    {
        // Reset to 0.1 for each case so an untouched interval reads 0.1.
        float interval = 0.1f;
        EXPECT_FLOAT_EQ (skewForName (c.rest, interval), c.skew) << c.rest;
        EXPECT_FLOAT_EQ (interval, c.interval) << c.rest;
    }
}
