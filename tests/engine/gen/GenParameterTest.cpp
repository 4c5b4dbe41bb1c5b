// The kernel's parameter block: names, ranges, defaults, clamping and the shared store.
#include "KernelTestSupport.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

using namespace kerneltest;

namespace
{
    // One row per parameter record: the exact name string, the bounds a stored value is clamped
    // to, and the value a fresh state starts with.
    struct Expected
    {
        const char* name;
        double lo, hi, def;
    };

    // Rows follow the record order, which is byte-wise name order, and a row's position is the
    // parameter index used by getParameter, setParameter and parameterInfo, so inserting a row
    // shifts the index of every row after it.
    const Expected expectedTable[] = {
        { "list_InstabilityType_2_Slow_Jitter", 0, 1, 0 },
        { "list_TapeFlutterType_4_Pristine_Sway_Wonky_Loose", 0, 3, 1 },
        { "playhead_bpm", 0, 1000, 120 },
        { "playhead_isPlaying", 0, 1, 0 },
        { "slider_Bright_Percent_1_0", 0, 100, 0 },
        { "slider_Dark_Percent_1_0", 0, 100, 0 },
        { "slider_FlutterSpeedSync_Notes_1_0", 1, 13, 8 },
        { "slider_FlutterSpeedTime_Ms_1_0", 45, 500, 100 },
        { "slider_Flutter_Percent_1_0", 0, 100, 0 },
        { "slider_Instability_Percent_1_0", 0, 100, 50 },
        { "slider_Intensity_Percent_1_0", 0, 100, 100 },
        { "slider_Noise_Percent_1_0", 0, 100, 0 },
        { "slider_Saturate_Percent_1_0", 0, 100, 0 },
        { "slider_Volume_dB_0_1", -24, 24, 0 },
        { "slider_WarbleSpeedSync_Notes_1_0", 14, 22, 17 },
        { "slider_WarbleSpeedTime_Ms_1_0", 500, 5000, 1000 },
        { "slider_WarbleWidth_Percent_1_0", 0, 100, 0 },
        { "slider_Warble_Percent_1_0", 0, 100, 25 },
        { "slider_Width_Percent_1_0", 0, 200, 100 },
        { "toggle_FlutterTimeMode_TimeMode", 0, 1, 0 },
        { "toggle_ToneControl_OffOn", 0, 1, 1 },
        { "toggle_WarbleTimeMode_TimeMode", 0, 1, 0 },
    };
}

// Each of the 22 records must match its row on name, range and default, and carry the same fixed
// fields as every other record: no default reference, no input range, an output range, input 0 to
// 1, empty units, type 0 and exponent 0. A fresh state must also read back each default through
// getParameter.
TEST (GenParameters, RecordsCarryNamesRangesAndDefaultsInByteWiseNameOrder)
{
    auto state = makeState();
    // Both counts are asserted before the loop so that its fixed bound of 22 cannot read past
    // either the records or the table.
    ASSERT_EQ (state->numParams, 22);
    ASSERT_EQ (std::size (expectedTable), 22u);

    std::vector<std::string> names;
    for (int i = 0; i < 22; ++i)
    {
        const auto& e = expectedTable[i];
        const auto& rec = state->params[i];
        SCOPED_TRACE (e.name);
        EXPECT_STREQ (rec.name, e.name);
        EXPECT_STREQ (GenState::parameterInfo (i).name, e.name);
        EXPECT_EQ (rec.outputMin, e.lo);
        EXPECT_EQ (rec.outputMax, e.hi);
        EXPECT_EQ (rec.defaultValue, e.def);
        EXPECT_EQ (state->getParameter (i), e.def);
        EXPECT_EQ (rec.defaultRef, nullptr);
        EXPECT_EQ (rec.hasInputMinMax, 0);
        EXPECT_EQ (rec.hasMinMax, 1);
        EXPECT_EQ (rec.inputMin, 0.0);
        EXPECT_EQ (rec.inputMax, 1.0);
        EXPECT_STREQ (rec.units, "");
        EXPECT_EQ (rec.paramType, 0);
        EXPECT_EQ (rec.exp, 0.0);
        names.push_back (rec.name);
    }

    // std::string compares as unsigned bytes: "_" (0x5F) sorts between upper and lower case.
    EXPECT_TRUE (std::is_sorted (names.begin(), names.end()));
    // A worked case of the byte rule: after the shared prefix "slider_Flutter", 'S' (0x53) sorts
    // before '_' (0x5F), so FlutterSpeedTime comes first.
    EXPECT_LT (std::string ("slider_FlutterSpeedTime_Ms_1_0"), std::string ("slider_Flutter_Percent_1_0"));
    // Indices past either end give a record with an empty name rather than failing.
    EXPECT_STREQ (GenState::parameterInfo (22).name, "");
    EXPECT_STREQ (GenState::parameterInfo (-1).name, "");
}

// Out-of-range writes are clamped to the record's bounds, while writes to bad indices or of
// non-finite values change nothing.
TEST (GenParameters, SetClampsToTheRangeAndIgnoresBadIndicesAndNonFiniteValues)
{
    auto state = makeState();
    // Index written, value written, and the value expected back.
    struct Case { int index; double value, stored; };
    // Values below the minimum come back as the minimum and values above it as the maximum, e.g.
    // warbleSpeedSync 13 becomes 14 and flutterSpeedSync 0 becomes 1; a value exactly on a bound
    // (width 200) or inside the range (volume -12.3) is kept bit for bit.
    const Case cases[] = {
        { GenParam::warble, 150, 100 },
        { GenParam::volume, -30, -24 },
        { GenParam::flutterSpeedSync, 0, 1 },
        { GenParam::warbleSpeedSync, 13, 14 },
        { GenParam::warbleSpeedTime, 30, 500 },
        { GenParam::width, 200, 200 },
        { GenParam::volume, -12.3, -12.3 },
        { GenParam::playheadBpm, 1e9, 1000 },
    };
    for (auto c : cases)
    {
        state->setParameter (c.index, c.value);
        EXPECT_EQ (state->getParameter (c.index), c.stored) << c.index << " <- " << c.value;
    }

    // A known in-range value first, so that each non-finite write below can be seen to leave it as
    // it was rather than clamped to a bound.
    state->setParameter (GenParam::warble, 40);
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity() })
    {
        state->setParameter (GenParam::warble, bad);
        EXPECT_EQ (state->getParameter (GenParam::warble), 40.0);
    }

    // Snapshot of all 22 values, so the bad-index writes can be shown to touch no valid parameter.
    std::vector<double> before;
    for (int i = 0; i < 22; ++i)
        before.push_back (state->getParameter (i));
    // Negative, one past the end, far past the end and the most negative int; each write is
    // ignored, and getParameter answers -1.0 for the same bad index.
    for (int bad : { -1, 22, 1000, std::numeric_limits<int>::min() })
    {
        state->setParameter (bad, 5.0);
        EXPECT_EQ (state->getParameter (bad), -1.0);
    }
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ (state->getParameter (i), before[std::size_t (i)]);
}

// Values live in the store rather than in the state: they survive the state's destruction, a new
// state starts from them, and a reset of the store is seen at once by a live state.
TEST (GenParameters, SharedStoreOutlivesStatesAndKeepsItsValuesOnCreation)
{
    // A new store starts at the table defaults, so warble reads 25.
    GenParameterStore store;
    EXPECT_EQ (store.get (GenParam::warble), 25.0);
    store.set (GenParam::warble, 70.0);
    store.set (GenParam::volume, -6.0);

    {
        // A state created with a store reads its current values (70, not the table's 25), and its
        // setParameter writes through to the store, which is why the flutter value of 33 is still
        // there for the second state.
        auto first = GenState::create (44100.0, 512, &store);
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getParameter (GenParam::warble), 70.0);
        EXPECT_EQ (first->params[GenParam::warble].defaultValue, 25.0);   // records keep the table defaults
        first->setParameter (GenParam::flutter, 33.0);
    }

    // A write made with no state alive is still there for the next one.
    store.set (GenParam::noise, 12.0);
    // Created with a different rate and block size; flutter (written through the first state),
    // noise (written with no state alive) and volume (written before either) all come back from
    // the store.
    auto second = GenState::create (96000.0, 64, &store);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getParameter (GenParam::flutter), 33.0);
    EXPECT_EQ (second->getParameter (GenParam::noise), 12.0);
    EXPECT_EQ (second->getParameter (GenParam::volume), -6.0);
    // parameterStore returns the very store passed to create, not a copy of it.
    EXPECT_EQ (&second->parameterStore(), &store);

    // The reset is seen by the live state at once, so getParameter reads the store and not a value
    // cached when the state was created.
    store.resetToDefaults();
    EXPECT_EQ (second->getParameter (GenParam::warble), 25.0);

    // Without a store, a state owns its own, at the defaults.
    auto own = makeState();
    // A state made without a store gets a separate one, which the writes to the shared store above
    // do not reach.
    EXPECT_NE (&own->parameterStore(), &store);
    EXPECT_EQ (own->getParameter (GenParam::flutter), 0.0);
}
