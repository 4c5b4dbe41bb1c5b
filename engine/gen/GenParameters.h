// The kernel's 22 named parameters: their table (ranges and defaults) and the store their values live in.
#pragma once

#include <atomic>
#include <cstdint>

struct GenParamInfo
{
    double defaultValue;
    void* defaultRef;
    std::uint8_t hasInputMinMax;
    std::uint8_t hasMinMax;
    double inputMin, inputMax, outputMin, outputMax;
    const char* name;
    const char* units;
    int paramType;
    double exp;
};

// Parameter indices, in the byte-wise order of the full names (see genParameterInfo).
namespace GenParam
{
    enum Index : int
    {
        instabilityType = 0,
        tapeFlutterType,
        playheadBpm,
        playheadIsPlaying,
        bright,
        dark,
        flutterSpeedSync,
        flutterSpeedTime,
        flutter,
        instability,
        intensity,
        noise,
        saturate,
        volume,
        warbleSpeedSync,
        warbleSpeedTime,
        warbleWidth,
        warble,
        width,
        flutterTimeMode,
        toneControl,
        warbleTimeMode,
        count
    };
}

// The parameter values live in a store that may outlive a state: the wrapper owns one and hands it to every
// state it creates, so a change written while a state is being replaced is never lost and no writer ever
// reaches a destroyed state. Each value is one relaxed atomic double, written from any thread.
class GenParameterStore
{
public:
    static constexpr int numParams = GenParam::count;

    GenParameterStore() noexcept;   // every value at its default

    // Clamps to the parameter's range; NaN and infinities are ignored (the previous value stays), as is a bad
    // index.
    void set (int index, double value) noexcept;
    double get (int index) const noexcept;   // -1 for a bad index
    void resetToDefaults() noexcept;

    // For the audio thread: no index check.
    double value (int index) const noexcept { return values[index].load (std::memory_order_relaxed); }

private:
    std::atomic<double> values[numParams];
};

// The static parameter table (index order = byte-wise name order). A bad index gives an empty record named "".
const GenParamInfo& genParameterInfo (int index) noexcept;
