#include "GenState.h"
#include "GenRuntime.h"
#include "stages/GenClipper.h"
#include "stages/GenModulation.h"
#include "stages/GenOutput.h"
#include "stages/GenSteadySegments.h"
#include "stages/GenTone.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

using namespace genkernel;

//==============================================================================
// The kernel: its stages in the order the audio passes them, and the two ways of running them over a chunk.

struct GenState::Kernel
{
    static constexpr std::int64_t maxUnitsPerFrame = 15;

    const GenParameterStore* params = nullptr;
    GenCosineTable table;
    Context ctx;

    ToneSection tone;   // its fade is stepped with the clipper, its stages after it
    Clipper clipper;
    Modulation modulation;
    SteadySegments steady;
    OutputStage output;

    void reset (double rate) noexcept
    {
        ctx.reset (rate);
        ctx.table = table.data.get();
        clipper.reset (rate);
        tone.reset (rate);
        modulation.reset (rate);
    }

    //==========================================================================
    // One chunk frame by frame, in the literal per-sample order, with libm sin and pow wherever the formulas
    // call them: the reference the batched runner is measured against, and the runner that keeps the loop
    // budget exactly.

    void runLiteral (const double* in1, const double* in2, double* const* out, int frames, std::int64_t& budget,
                     int& errorCode) noexcept
    {
        alignas (16) double o[4 * chunk];
        int done = 0;

        for (int k = 0; k < frames; ++k)
        {
            ctx.takeParameters (*params);
            modulation.countControlFrame (ctx);

            if (budget <= 0)
            {
                errorCode = 100;
                break;
            }
            --budget;

            const double x1 = in1[k], x2 = in2[k];
            const double fade = tone.fadeStep (ctx);
            double t1 = 0.0, t2 = 0.0;
            if (fade != 0.0)
            {
                t1 = x1;
                t2 = x2;
                clipper.saturateLiteral (ctx, t1, t2, budget, errorCode);
                const auto draws = ToneSection::noiseDraws (ctx);
                tone.afterSaturation<true> (ctx, t1, t2, draws);
            }

            const auto m = modulation.frame (ctx);
            output.frame (ctx, fade * (t1 - x1) * m.intensity + x1, fade * (t2 - x2) * m.intensity + x2, m,
                          OutputStage::widthActive (ctx), o, k);
            done = k + 1;
        }

        for (int ch = 0; ch < 4; ++ch)
            std::copy (o + ch * chunk, o + ch * chunk + done, out[ch]);
    }

    //==========================================================================
    // One chunk stage by stage: the tone fade and saturation of every frame; the modulation of every frame
    // (with all noise draws in their per-sample order, the tone section's included); the rest of the tone
    // section; then the delay lines and the mix. Short loops let consecutive frames overlap, which one long
    // per-frame body does not. Same bits as runLiteral except for the clipper's sin.

    template <typename V>
    GEN_INLINE void runBatchedWith (const double* in1, const double* in2, double* const* out, int frames,
                                    std::int64_t& budget) noexcept
    {
        constexpr bool wide = genLanes<V> > 2;
        ctx.takeParameters (*params);
        Clipper::Prepared pre;
        clipper.prepareChunk<V> (ctx, tone.fade, in1, in2, frames, pre);

        ToneSection::NoiseDraws draws[chunk];
        ModulationRows rows;
        modulationChunk<wide> (pre.tone, draws, rows, frames);
        budget -= std::int64_t (frames) + pre.iterations;

        double t1[chunk], t2[chunk];
        tone.processChunk (ctx, pre.tone, pre.x, draws, t1, t2, frames);
        output.processChunk (ctx, in1, in2, pre.tone, t1, t2, rows, OutputStage::widthActive (ctx), out, frames);
    }

    // The modulation of every frame of a chunk into rows, with the noise stage's draws of every frame (taken
    // where a frame takes them, before the modulation's own) into draws; fade is the tone section's fade.
    template <bool wide>
    GEN_INLINE void modulationChunk (const double* fade, ToneSection::NoiseDraws* draws, ModulationRows& rows,
                                     int frames) noexcept
    {
        using NoiseDraws = ToneSection::NoiseDraws;

        // The recursive half of the modulation runs frame by frame (or as a steady segment); the rest of it
        // frame-parallel, in segments that end where a control tick changes the values it uses.
        const bool scope = Modulation::scopeOn (ctx);
        const double noiseAmount = ctx.p (GenParam::noise);
        const bool noiseOn = noiseAmount > 0.0;
        for (int start = 0; start < frames;)
        {
            const int beforeTick = modulation.framesBeforeTick();
            int end = beforeTick > 0 ? std::min (frames, start + beforeTick) : start + 1;
            int fadedOut = 0;   // frames in which the tone section (so the noise stage) takes no draws
            for (int k = start; noiseOn && k < end; ++k)
                fadedOut += int (fade[k] == 0.0);
            const bool noiseDraws = noiseOn && fadedOut == 0;   // on every frame; else on none or on some
            const bool noiseEven = noiseDraws || fadedOut == end - start || ! noiseOn;
            const int steadyCount = beforeTick > 0 ? steady.steadyFrames (ctx, modulation, end - start, noiseEven) : 0;
            bool flutterSilent = false;
            if (steadyCount > 0)
            {
                end = start + steadyCount;
                // No flutter depth to begin with nor to glide to: its depth and share stay 0 on every frame.
                flutterSilent = modulation.flutterDepth.value == 0.0 && modulation.control.flutterDepth == 0.0;
                double noise1[chunk], noise2[chunk];
                steady.run<wide> (ctx, modulation, start, end, rows, noiseDraws ? noise1 : nullptr, noise2);
                for (int k = start; k < end; ++k)
                    draws[k] = noiseDraws ? NoiseDraws { noiseAmount, noise1[k], noise2[k] } : NoiseDraws { noiseAmount, 0.0, 0.0 };
            }
            else
            {
                if (steadyCount < 0)
                    end = start + 1;
                for (int k = start; k < end; ++k)
                {
                    modulation.countControlFrame (ctx);
                    draws[k] = fade[k] != 0.0 ? ToneSection::noiseDraws (ctx) : NoiseDraws { 0.0, 0.0, 0.0 };
                    Modulation::setRow (rows, k, modulation.frameState (ctx));
                }
            }
            Modulation::shapeRows<wide> (modulation.shapeInputs (ctx, scope), rows, start, end, flutterSilent);
            start = end;
        }
    }

    //==========================================================================
    // The batched runner compiled for two, four (AVX2) and eight (AVX-512) lanes: the clipper's vectors and
    // the loops over frames. Every value goes through the same IEEE operations whichever runs, so the choice
    // never changes the output.

#if defined(__x86_64__) || defined(__i386__)
    __attribute__ ((target ("avx2"))) void runBatchedAvx2 (const double* in1, const double* in2, double* const* out,
                                                           int frames, std::int64_t& budget) noexcept
    {
        runBatchedWith<GenVec4> (in1, in2, out, frames, budget);
    }

    __attribute__ ((target ("avx512f,avx512dq"))) void runBatchedAvx512 (const double* in1, const double* in2,
                                                                         double* const* out, int frames,
                                                                         std::int64_t& budget) noexcept
    {
        runBatchedWith<GenVec8> (in1, in2, out, frames, budget);
    }

    static int cpuVectorWidth() noexcept
    {
        static const int width = __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq") ? 8
                                 : __builtin_cpu_supports ("avx2")                                           ? 4
                                                                                                             : 2;
        return width;
    }
#endif

    static inline std::atomic<int> maxVectorWidth { 8 };

    // Lanes of the batched loops: 8 (AVX-512), 4 (AVX2) or 2, as the CPU and the test seam allow.
    static int vectorWidth() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        return std::min (cpuVectorWidth(), maxVectorWidth.load (std::memory_order_relaxed));
#else
        return 2;
#endif
    }

    void runBatched (const double* in1, const double* in2, double* const* out, int frames, std::int64_t& budget) noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        const int width = vectorWidth();
        if (width == 8)
            return runBatchedAvx512 (in1, in2, out, frames, budget);
        if (width == 4)
            return runBatchedAvx2 (in1, in2, out, frames, budget);
#endif
        runBatchedWith<GenVec2> (in1, in2, out, frames, budget);
    }
};

//==============================================================================

GenState::GenState() noexcept = default;
GenState::~GenState() = default;

std::unique_ptr<GenState> GenState::create (double rate, int blockSize, GenParameterStore* sharedStore)
{
    if (! std::isfinite (rate) || rate <= 0.0 || blockSize <= 0)
        return nullptr;

    std::unique_ptr<GenState> state;
    if (! GenAllocationFaults::shouldFail (GenAllocation::state))
    {
        state.reset (new (std::nothrow) GenState());
        if (state != nullptr)
            state->kernel.reset (new (std::nothrow) Kernel());
    }
    if (state == nullptr || state->kernel == nullptr)
    {
        GenDiagnostics::write (GenDiagnostics::outOfMemory);
        return nullptr;
    }

    auto& k = *state->kernel;
    if (! k.table.build())
        return nullptr;

    state->store = sharedStore != nullptr ? sharedStore : &state->ownStore;
    k.params = state->store;
    k.reset (rate);

    if (! k.output.delay[1].reset() || ! k.output.delay[0].reset())
        return nullptr;

    state->sampleRate = rate;
    state->vectorSize = blockSize;
    state->errorCode = 0;

    state->ownedParams = genAllocateArray<GenParamInfo> (GenAllocation::paramRecords, std::size_t (kNumParams));
    if (state->ownedParams == nullptr)
    {
        GenDiagnostics::write (GenDiagnostics::outOfMemory);
        return nullptr;
    }
    for (int i = 0; i < kNumParams; ++i)
        state->ownedParams[std::size_t (i)] = genParameterInfo (i);
    state->params = state->ownedParams.get();

    return state;
}

void GenState::setParameter (int index, double value) noexcept { store->set (index, value); }

double GenState::getParameter (int index) const noexcept { return store->get (index); }

void GenState::setSteadySegmentsForTesting (bool on) noexcept { kernel->steady.enabled = on; }

void GenState::limitVectorWidthForTesting (int lanes) noexcept
{
    Kernel::maxVectorWidth.store (lanes, std::memory_order_relaxed);
}

GenState::Inspection GenState::inspect() const noexcept
{
    const auto& m = kernel->modulation;
    const auto& c = m.control;
    return { c.warblePeriod, c.warbleHz,   c.flutterPeriod, c.flutterHz,  c.warbleDepth,   c.flutterDepth,
             c.warbleMax,    c.flutterMax, c.widthOffset,   c.instAmount, m.warble.phase, m.intensity.value,
             kernel->steady.framesTaken };
}

const GenParamInfo& GenState::parameterInfo (int index) noexcept
{
    return genParameterInfo (index);
}

static void silence (double* const* outputs, int frames) noexcept
{
    if (outputs == nullptr)
        return;
    for (int ch = 0; ch < GenState::kNumOutputs; ++ch)
        if (outputs[ch] != nullptr)
            std::fill (outputs[ch], outputs[ch] + frames, 0.0);
}

void GenState::perform (const double* const* inputs, double* const* outputs, int numFrames) noexcept
{
    vectorSize = numFrames;
    const int frames = numFrames > 0 ? numFrames : 0;

    // A stuck or broken kernel must be heard as silence, never as the previous block repeated.
    if (errorCode != 0)
    {
        silence (outputs, frames);
        return;
    }

    if (inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr
        || outputs[0] == nullptr || outputs[1] == nullptr || outputs[2] == nullptr || outputs[3] == nullptr)
    {
        errorCode = 101;
        silence (outputs, frames);
        return;
    }

    std::int64_t budget = std::int64_t (frames) * loopBudgetPerFrame;   // 64 bits: n x 100000 overflows int
    for (int start = 0; start < frames && errorCode == 0; start += genkernel::chunk)
    {
        const int m = std::min (genkernel::chunk, frames - start);
        double* out[4] = { outputs[0] + start, outputs[1] + start, outputs[2] + start, outputs[3] + start };

        // The batched path cannot stop half-way through a chunk, so it runs only when the budget cannot run
        // out inside it; otherwise the chunk takes the per-sample path with its exact budget accounting.
        if (referenceMode || budget < std::int64_t (m) * Kernel::maxUnitsPerFrame)
            kernel->runLiteral (inputs[0] + start, inputs[1] + start, out, m, budget, errorCode);
        else
            kernel->runBatched (inputs[0] + start, inputs[1] + start, out, m, budget);
    }

    if (errorCode != 0)
        silence (outputs, frames);
}
