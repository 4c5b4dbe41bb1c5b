// The tape-character DSP kernel: two inputs, four outputs, 22 named parameters. Pure C++17, no framework code.
#pragma once

#include "GenParameters.h"

#include <cstdint>
#include <memory>

class GenState
{
public:
    static constexpr int numParameterCount = GenParam::count;
    static constexpr int kNumParams = GenParam::count;
    static constexpr int kNumInputs = 2;
    static constexpr int kNumOutputs = 4;

    // Creates a state for a sample rate and block size. Returns nullptr (after writing the kernel's
    // diagnostics to stderr where an allocation failed) when the kernel cannot run safely: a sample rate
    // that is not finite or not positive, a block size below 1, or an allocation (cosine table, delay
    // memory, parameter records) that fails. With a shared store, the store's values are kept as they are.
    static std::unique_ptr<GenState> create (double sampleRate, int blockSize, GenParameterStore* sharedStore = nullptr);

    ~GenState();
    GenState (const GenState&) = delete;
    GenState& operator= (const GenState&) = delete;

    void setParameter (int index, double value) noexcept;
    double getParameter (int index) const noexcept;

    // Processes numFrames frames: inputs[0..1] in, outputs[0..3] out ("out1", "out2", "lfo_warble1",
    // "lfo_warble2"). Never allocates, locks or blocks. While errorCode is not 0 the outputs are silence.
    void perform (const double* const* inputs, double* const* outputs, int numFrames) noexcept;

    // The static parameter table (index order = byte-wise name order). A bad index gives an empty record
    // named "".
    static const GenParamInfo& parameterInfo (int index) noexcept;

    GenParameterStore& parameterStore() noexcept { return *store; }

    // Test seams. The loop budget is numFrames x this per block (100000 in use); the reference mode runs the
    // literal per-sample formulas (libm sin for the soft clipper, pow on every sample) instead of the fast
    // path, so that the two can be compared.
    void setLoopBudgetPerFrameForTesting (std::int64_t perFrame) noexcept { loopBudgetPerFrame = perFrame; }
    void setReferenceModeForTesting (bool on) noexcept { referenceMode = on; }
    // The fast path computes stretches in which the modulation only runs its oscillators and glides in a
    // shorter way (same bits); off, it takes every frame one by one.
    void setSteadySegmentsForTesting (bool on) noexcept;
    // Process-wide: the soft clipper uses at most this many lanes (2, 4 or 8; 8 in use, as the CPU allows).
    static void limitVectorWidthForTesting (int lanes) noexcept;

    // Read-only view of the modulation side's control values, for tests and diagnostics.
    struct Inspection
    {
        double warblePeriodMs, warbleHz, flutterPeriodMs, flutterHz;
        double warbleDepth, flutterDepth, warbleMaxSamples, flutterMaxSamples;
        double widthOffset, instabilityAmount;
        double warblePhase, intensity;
        std::int64_t steadyFrames;   // frames the fast path has taken as steady segments so far
    };
    Inspection inspect() const noexcept;

    // Header, filled at creation; afterwards only vectorSize and errorCode change.
    double sampleRate = 0.0;
    int vectorSize = 0;
    int numInputs = kNumInputs;
    int numOutputs = kNumOutputs;
    const char* inputNames[kNumInputs] = { "in1", "in2" };
    const char* outputNames[kNumOutputs] = { "out1", "out2", "lfo_warble1", "lfo_warble2" };
    int numParams = kNumParams;
    GenParamInfo* params = nullptr;   // owned
    int errorCode = 0;                // 100: loop budget exhausted, 101: a buffer was missing

    struct Kernel;

private:
    GenState() noexcept;

    std::unique_ptr<GenParamInfo[]> ownedParams;
    GenParameterStore ownStore;
    GenParameterStore* store = &ownStore;
    std::unique_ptr<Kernel> kernel;
    std::int64_t loopBudgetPerFrame = 100000;
    bool referenceMode = false;
};
