/*
 * Holds the kernel's parameter table and the store of current values. Every entry is built by
 * makeInfo with the given low, high and default, and the store clamps each write to that low to
 * high range. Each value is a relaxed atomic double, so any thread may read or write one without a
 * lock, but no order is kept between different parameters.
 */
#include "GenParameters.h"

#include <cmath>

//==============================================================================
// Parameter table

namespace
{
    constexpr GenParamInfo makeInfo (const char* name, double lo, double hi, double def) noexcept
    {
        // Only the default, outputMin, outputMax and name vary between entries; the input range is
        // fixed at 0 to 1 and hasMinMax is 1 for all of them.
        return GenParamInfo { def, nullptr, 0, 1, 0.0, 1.0, lo, hi, name, "", 0, 0.0 };
    }

    // Indexed by GenParam::Index, so the entries must stay in the enum's order; entry 13, for
    // instance, is the volume, ranged -24 to 24.
    constexpr GenParamInfo paramTable[GenParam::count] = {
        makeInfo ("list_InstabilityType_2_Slow_Jitter", 0.0, 1.0, 0.0),
        makeInfo ("list_TapeFlutterType_4_Pristine_Sway_Wonky_Loose", 0.0, 3.0, 1.0),
        makeInfo ("playhead_bpm", 0.0, 1000.0, 120.0),
        makeInfo ("playhead_isPlaying", 0.0, 1.0, 0.0),
        makeInfo ("slider_Bright_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_Dark_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_FlutterSpeedSync_Notes_1_0", 1.0, 13.0, 8.0),
        makeInfo ("slider_FlutterSpeedTime_Ms_1_0", 45.0, 500.0, 100.0),
        makeInfo ("slider_Flutter_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_Instability_Percent_1_0", 0.0, 100.0, 50.0),
        makeInfo ("slider_Intensity_Percent_1_0", 0.0, 100.0, 100.0),
        makeInfo ("slider_Noise_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_Saturate_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_Volume_dB_0_1", -24.0, 24.0, 0.0),
        makeInfo ("slider_WarbleSpeedSync_Notes_1_0", 14.0, 22.0, 17.0),
        makeInfo ("slider_WarbleSpeedTime_Ms_1_0", 500.0, 5000.0, 1000.0),
        makeInfo ("slider_WarbleWidth_Percent_1_0", 0.0, 100.0, 0.0),
        makeInfo ("slider_Warble_Percent_1_0", 0.0, 100.0, 25.0),
        makeInfo ("slider_Width_Percent_1_0", 0.0, 200.0, 100.0),
        makeInfo ("toggle_FlutterTimeMode_TimeMode", 0.0, 1.0, 0.0),
        makeInfo ("toggle_ToneControl_OffOn", 0.0, 1.0, 1.0),
        makeInfo ("toggle_WarbleTimeMode_TimeMode", 0.0, 1.0, 0.0),
    };

    // Returned for any out-of-range index, with zero range and default, so a caller always gets a
    // reference.
    constexpr GenParamInfo invalidInfo = makeInfo ("", 0.0, 0.0, 0.0);

    bool validIndex (int index) noexcept { return index >= 0 && index < GenParam::count; }
}

const GenParamInfo& genParameterInfo (int index) noexcept
{
    return validIndex (index) ? paramTable[index] : invalidInfo;
}

//==============================================================================
// Parameter store

GenParameterStore::GenParameterStore() noexcept
{
    resetToDefaults();
}

void GenParameterStore::set (int index, double value) noexcept
{
    if (! validIndex (index) || ! std::isfinite (value))
        return;

    const auto& info = paramTable[index];
    // Clamps to the entry's output range: for volume (-24 to 24), a write of 30 stores 24, -30
    // stores -24, and 6 is kept as it is.
    const double v = value < info.outputMin ? info.outputMin : (value > info.outputMax ? info.outputMax : value);
    values[index].store (v, std::memory_order_relaxed);
}

double GenParameterStore::get (int index) const noexcept
{
    return validIndex (index) ? values[index].load (std::memory_order_relaxed) : -1.0;
}

void GenParameterStore::resetToDefaults() noexcept
{
    // Each store is independent, so a set on another thread may land before or after its own
    // parameter's reset.
    for (int i = 0; i < numParams; ++i)
        values[i].store (paramTable[i].defaultValue, std::memory_order_relaxed);
}
