// Building blocks of the tape kernel. Each block keeps its own state and does one thing per call, so that
// GenState::perform can be read as its signal flow. Everything here is real-time safe once constructed.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#define GEN_INLINE inline __attribute__ ((always_inline))

//==============================================================================
// Guards

inline std::uint64_t genBitsOf (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Zero, subnormals and magnitudes below 2^-1021 (exponent field 0 or 1) become 0, so that decaying feedback
// never lingers in the slow subnormal range even when the host has not switched on flush-to-zero.
inline double genSubnormalGuard (double x) noexcept { return std::fabs (x) < 0x1p-1021 ? 0.0 : x; }

// NaN, infinities and magnitudes of at least 2^1023 (exponent field 0x7FE or 0x7FF) become 0: a runaway value
// must not poison the state.
inline double genOverflowGuard (double x) noexcept { return std::fabs (x) < 0x1p1023 ? x : 0.0; }

// Wraps a phase into [0, 1). Note -1 gives 1 (the negative branch adds 1 after removing the integer part);
// the kernel never produces negative phases.
inline double genWrap01 (double x) noexcept
{
    if (x < 0.0 || x >= 1.0)
    {
        const double r = x - std::trunc (x);
        return x < 0.0 ? r + 1.0 : r;
    }
    return x;
}

// c ? a : b, chosen by bit masks: loops the compiler runs several frames wide keep no branch for it (GCC turns
// some selects, such as those on a condition fixed for the whole loop, back into branches).
inline double genChoose (bool c, double a, double b) noexcept
{
    const std::uint64_t mask = std::uint64_t (0) - std::uint64_t (c);
    const std::uint64_t bits = (genBitsOf (a) & mask) | (genBitsOf (b) & ~mask);
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// genWrap01 for 0 <= x < 2^31 (same results there), without a branch or a library call.
inline double genWrap01Small (double x) noexcept
{
    const double r = x - double (int (x));
    return genChoose (x >= 1.0, r, x);
}

//==============================================================================
// Diagnostics and allocation

// The only texts the kernel ever writes (each followed by a line break, to stderr). There is no fallback to
// smaller sizes, so a size mismatch cannot arise and needs no text of its own.
namespace GenDiagnostics
{
    constexpr const char* outOfMemory = "out of memory";
    constexpr const char* failedToAcquireData = "failed to acquire data";
    constexpr const char* allocatingDataOutOfMemory = "allocating [data]: out of memory";

    void write (const char* text) noexcept;
}

enum class GenAllocation
{
    state,         // the GenState object itself
    cosineTable,
    delayRecord,   // the data record of a delay line
    delayMemory,   // the sample memory of a delay line
    paramRecords,
    count
};

// Test seam: makes the n-th following allocation of a kind fail, as if the system were out of memory.
// Creation reports the failure and gives up; nothing here is used by the audio thread.
struct GenAllocationFaults
{
    static void inject (GenAllocation kind, int occurrence = 1) noexcept;
    static void clear() noexcept;
    static bool shouldFail (GenAllocation kind) noexcept;   // consumes one occurrence
};

template <typename T>
std::unique_ptr<T[]> genAllocateArray (GenAllocation kind, std::size_t count) noexcept
{
    if (GenAllocationFaults::shouldFail (kind))
        return nullptr;
    return std::unique_ptr<T[]> (new (std::nothrow) T[count]());
}

//==============================================================================
// Cosine table: one full cycle, read with linear interpolation by GenCycle.

struct GenCosineTable
{
    static constexpr int wantedSize = 16384;

    std::unique_ptr<double[]> data;
    int size = 0;
    int channels = 0;

    // Returns false (after writing the diagnostic) when the memory cannot be had. A shorter table is never
    // accepted: the readers index all 16384 entries.
    bool build() noexcept;
};

//==============================================================================
// Table oscillator with a 32-bit phase accumulator.

struct GenCycle
{
    std::uint32_t phase = 0;
    std::uint32_t increment = 0;
    double factor = 0.0;   // 2^32 / sampleRate

    void reset (double sampleRate) noexcept
    {
        phase = 0;
        increment = 0;
        factor = 4294967296.0 / sampleRate;
    }

    static double read (const double* table, std::uint32_t at) noexcept
    {
        const std::uint32_t index = at >> 18;
        const double fraction = double (at & 0x3FFFFu) * 3.81471181759574e-06;
        const double a = table[index];
        const double b = table[(index + 1) & 0x3FFFu];
        return (b - a) * fraction + a;
    }

    // Low 32 bits of the truncated value; out-of-range and non-finite values give 0 rather than undefined
    // behaviour (no frequency the kernel computes comes near that range).
    static std::uint32_t low32OfTrunc (double v) noexcept
    {
        if (! (v > -9.0e18 && v < 9.0e18))
            return 0;
        return std::uint32_t (std::uint64_t (std::int64_t (v)));
    }

    // Frequency mode without the read: returns the phase to read at, then moves on.
    std::uint32_t advance (double hz) noexcept
    {
        increment = low32OfTrunc (hz * factor);
        const std::uint32_t at = phase;
        phase += increment;
        return at;
    }

    double frequency (const double* table, double hz) noexcept { return read (table, advance (hz)); }

    // Where phase mode reads for p in [0, 1]: the product fits a 64-bit integer, whose conversion truncates.
    static std::uint32_t pointOf (double p) noexcept { return std::uint32_t (std::int64_t (p * 4294967296.0)); }

    // pointOf for 0 <= p < 1 through 32-bit conversions, which every vector unit has (same results).
    static std::uint32_t pointOfUnit (double p) noexcept
    {
        const double x = p * 4294967296.0;
        const bool high = x >= 2147483648.0;
        const double low = genChoose (high, x - 2147483648.0, x);   // exact, below 2^31
        return std::uint32_t (int (low)) + (high ? 0x80000000u : 0u);
    }

    // low32OfTrunc for |v| < 2^31 through a 32-bit conversion (same results).
    static std::uint32_t low32OfTruncSmall (double v) noexcept { return std::uint32_t (int (v)); }

    // Phase mode without the read.
    std::uint32_t seek (double p) noexcept
    {
        const std::uint32_t at = pointOf (p);
        phase = at + increment;
        return at;
    }

    double atPhase (const double* table, double p) noexcept { return read (table, seek (p)); }
};

//==============================================================================

struct GenPhasor
{
    double phase = 0.0;

    double advance (double increment) noexcept
    {
        phase = genWrap01 (phase + increment);
        return phase;
    }
};

//==============================================================================
// The process-wide noise source. Every draw of every stage, state and plug-in instance advances the same
// 64-bit state; concurrent instances may interleave their draws, which only changes who gets which number.

// The noise source's map taken 2^i steps at a time: s -> s x multiplier[i] + increment[i] (modulo 2^64).
struct GenNoiseJumps
{
    std::uint64_t multiplier[31], increment[31];

    static constexpr GenNoiseJumps make() noexcept
    {
        GenNoiseJumps j {};
        std::uint64_t m = 1664525u, c = 1013904223u;
        for (int i = 0; i < 31; ++i)
        {
            j.multiplier[i] = m;
            j.increment[i] = c;
            c = c * m + c;   // the map applied twice
            m = m * m;
        }
        return j;
    }
};

inline constexpr GenNoiseJumps genNoiseJumps = GenNoiseJumps::make();

class GenNoise
{
public:
    static constexpr std::uint64_t seedAtLoad = 2;

    static double draw() noexcept
    {
        const std::uint64_t next = state.load (std::memory_order_relaxed) * 1664525u + 1013904223u;
        state.store (next, std::memory_order_relaxed);
        return valueOf (next);
    }

    // Two draws in a row, with one access to the shared state.
    static void drawPair (double& first, double& second) noexcept
    {
        const std::uint64_t a = state.load (std::memory_order_relaxed) * 1664525u + 1013904223u;
        const std::uint64_t b = a * 1664525u + 1013904223u;
        state.store (b, std::memory_order_relaxed);
        first = valueOf (a);
        second = valueOf (b);
    }

    // Takes the next 'draws' draws at once for a caller that knows in advance how many it makes: returns the
    // state they start from (draw k of them, counting from 1, is valueOf (ahead (start, k))) and moves the
    // shared state past all of them, with one access as drawPair does.
    static std::uint64_t reserve (int draws) noexcept
    {
        const std::uint64_t start = state.load (std::memory_order_relaxed);
        state.store (ahead (start, draws), std::memory_order_relaxed);
        return start;
    }

    // The state 'draws' draws after s: every step is the same affine map modulo 2^64, so steps of 2^i at a time
    // combine in any order.
    static std::uint64_t ahead (std::uint64_t s, int draws) noexcept
    {
        for (int i = 0; draws > 0 && i < 31; ++i, draws >>= 1)
            if ((draws & 1) != 0)
                s = s * genNoiseJumps.multiplier[i] + genNoiseJumps.increment[i];
        return s;
    }

    // The number a state maps to: a float in [1, 2) from the low 23 bits, then 2x - 3 in single precision.
    static double valueOf (std::uint64_t s) noexcept
    {
        const std::uint32_t bits = 0x3F800000u | std::uint32_t (s & 0x7FFFFFu);
        float f;
        std::memcpy (&f, &bits, sizeof f);
        return double (f * 2.0f - 3.0f);
    }

    static void reseedForTesting (std::uint64_t seed) noexcept { state.store (seed, std::memory_order_relaxed); }
    static std::uint64_t stateForTesting() noexcept { return state.load (std::memory_order_relaxed); }

private:
    static std::atomic<std::uint64_t> state;
};

//==============================================================================
// Straight-line glide toward a target over a given number of samples; a new target restarts the line from
// wherever the value is.

struct GenRamp
{
    double value = 0.0, lastTarget = 0.0, progress = 0.0, start = 0.0, end = 0.0;

    double step (double target, double length) noexcept
    {
        if (value == target)
            return value;

        const double d = target - lastTarget;
        lastTarget = target;

        if (d == 0.0)
        {
            progress += stepFor (length);
        }
        else
        {
            progress = 0.0;
            start = value;
            end = target;
        }

        const double w = progress <= 0.0 ? 0.0 : (progress < 1.0 ? progress : 1.0);
        value = (end - start) * w + start;
        return value;
    }

    // 'frames' steps toward a target, their values into out: the same bits as calling step for each, with
    // the additions of the line's progress (the only recursion while it moves) in a loop of their own.
    GEN_INLINE void glide (double target, double length, double* out, int frames) noexcept
    {
        if (! glidesTo (target))
        {
            for (int k = 0; k < frames; ++k)
                out[k] = step (target, length);
            return;
        }

        const double increment = incrementFor (length);
        double progressAt[64];
        for (int done = 0; done < frames; done += 64)
        {
            const int n = frames - done < 64 ? frames - done : 64;
            double p = progress;
            for (int k = 0; k < n; ++k)
            {
                p += increment;
                progressAt[k] = p;
            }
            if (glideThrough (target, increment, progressAt, out + done, n))
            {
                std::fill (out + done + n, out + frames, value);
                return;
            }
        }
    }

    // The parts of glide, for a caller that runs the progress additions side by side with other recursions.
    // glidesTo: whether steps toward target move the line without restarting it (else step one by one).
    bool glidesTo (double target) const noexcept { return value != target && target - lastTarget == 0.0; }

    // What each step adds to the progress.
    double incrementFor (double length) noexcept { return stepFor (length); }

    // The values of 'frames' steps whose progress after each is progressAt (the running sum of increment from
    // progress); returns true when the value arrives, after which it and the progress stay (out holds it to
    // the end of these frames; later frames are the caller's to fill).
    GEN_INLINE bool glideThrough (double target, double increment, const double* progressAt, double* out, int frames) noexcept
    {
        const double span = end - start, from = start;
        if (progressAt[0] > 0.0 && progressAt[frames - 1] < 1.0 && increment >= 0.0)
        {
            for (int k = 0; k < frames; ++k)   // inside the line, where the clamp changes nothing
                out[k] = span * progressAt[k] + from;
        }
        else
        {
            for (int k = 0; k < frames; ++k)
            {
                const double w = progressAt[k] <= 0.0 ? 0.0 : (progressAt[k] < 1.0 ? progressAt[k] : 1.0);
                out[k] = span * w + from;
            }
        }

        int arrivals = 0;   // counted rather than searched, so that the loop runs frames side by side
        for (int k = 0; k < frames; ++k)
            arrivals += int (out[k] == target);
        for (int k = 0; arrivals > 0 && k < frames; ++k)
        {
            if (out[k] == target)
            {
                progress = progressAt[k];
                value = out[k];
                std::fill (out + k + 1, out + frames, value);
                return true;
            }
        }
        progress = progressAt[frames - 1];
        value = out[frames - 1];
        return false;
    }

private:
    // 1 / length, remembered because the length changes far less often than the ramp moves.
    double stepFor (double length) noexcept
    {
        if (length != cachedLength)
        {
            cachedLength = length;
            cachedStep = length != 0.0 ? 1.0 / length : 0.0;
        }
        return cachedStep;
    }

    double cachedLength = 0.0, cachedStep = 0.0;
};

//==============================================================================
// One-pole smoother that brings the distance to its target down to 1e-4 (-80 dB) in its time.
// The coefficient depends only on the sample rate, so it is fixed when the state is created.

struct GenSmoother
{
    static constexpr double lnOneTenThousandth = -9.2103403719762;

    double value = 0.0;
    double coefficient = 0.0;

    // timeInSamples = T x sampleRate, formed by the caller exactly as the kernel needs it.
    void reset (double timeInSamples) noexcept
    {
        value = 0.0;
        coefficient = std::exp (timeInSamples != 0.0 ? lnOneTenThousandth / timeInSamples : 0.0);
    }

    double step (double target) noexcept
    {
        value = (value - target) * coefficient + target;
        return value;
    }
};

//==============================================================================

struct GenChange
{
    double previous = 0.0;

    int step (double x) noexcept
    {
        const int out = x > previous ? 1 : (x < previous ? -1 : 0);
        previous = x;
        return out;
    }
};

//==============================================================================

struct GenCounter
{
    double count = 0.0;

    // True on the samples where the counter completes a period.
    bool step (double period) noexcept
    {
        count = genSubnormalGuard (count + 1.0);
        if (period > 0.0 && count >= period)
        {
            count = count - std::trunc (count / period) * period;
            return true;
        }
        return false;
    }
};

//==============================================================================
// Delay line with linear interpolation. Within a sample the kernel reads, then writes, then steps, so a
// delay of d samples returns the input of d samples ago and the shortest delay after the first sample is 1.

struct GenDelayData
{
    int entryCount = 0;
    int channelCount = 0;
    double* memory = nullptr;
    double cursor = 0.0;
};

struct GenDelay
{
    static constexpr int size = 65536;
    static constexpr int wrap = size - 1;
    static constexpr double maxDelay = 44100.0;

    std::unique_ptr<GenDelayData> record;
    std::unique_ptr<double[]> storage;
    double* memory = nullptr;
    int reader = 0;
    int writer = 0;

    // Returns false (after writing the diagnostic) when the line cannot get its full memory.
    bool reset() noexcept;

    double read (double delay) const noexcept { return readFrom (memory, reader, reader != writer ? 1.0 : 0.0, delay); }

    // The read of a frame whose read position is 'at', with 'shortest' the least delay (1 once anything has
    // been written, 0 before).
    static double readFrom (const double* mem, int at, double shortest, double delay) noexcept
    {
        // Written so that a NaN delay falls to the shortest delay instead of reaching the index.
        double c = delay > shortest ? delay : shortest;
        c = c < maxDelay ? c : maxDelay;
        const double r = double (size + at) - c;
        const int i = int (r);   // r > 0, so this truncates
        const double a = mem[i & wrap];
        return a + (r - double (i)) * (mem[(i + 1) & wrap] - a);
    }

    void write (double x) noexcept
    {
        writer = reader;
        memory[writer] = x;
    }

    void advance() noexcept
    {
        if (++reader == size)
            reader = 0;
    }
};

//==============================================================================
// Double vectors (GCC/Clang vector extensions) for the saturation's soft clipper: two lanes fit one SSE2 or
// NEON register; four lanes one AVX register and eight one AVX-512 register (those used only inside functions
// compiled for them).

using GenVec2 = double __attribute__ ((vector_size (16)));
using GenMask2 = std::int64_t __attribute__ ((vector_size (16)));
using GenVec4 = double __attribute__ ((vector_size (32)));
using GenMask4 = std::int64_t __attribute__ ((vector_size (32)));
using GenVec8 = double __attribute__ ((vector_size (64)));
using GenMask8 = std::int64_t __attribute__ ((vector_size (64)));

template <typename V> struct GenMaskOf;
template <> struct GenMaskOf<GenVec2> { using type = GenMask2; };
template <> struct GenMaskOf<GenVec4> { using type = GenMask4; };
template <> struct GenMaskOf<GenVec8> { using type = GenMask8; };

template <typename V> using GenMask = typename GenMaskOf<V>::type;

template <typename V> constexpr int genLanes = int (sizeof (V) / sizeof (double));

template <typename V> GEN_INLINE V genSplat (double x) noexcept
{
    V v;
    for (int i = 0; i < genLanes<V>; ++i)
        v[i] = x;
    return v;
}

template <typename V> GEN_INLINE V genLoad (const double* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename V> GEN_INLINE void genStore (double* p, V v) noexcept { std::memcpy (p, &v, sizeof v); }

// a where the mask is set, b elsewhere (masks come from vector comparisons: all ones or all zeros per lane).
template <typename V> GEN_INLINE V genSelect (GenMask<V> mask, V a, V b) noexcept
{
    return (V) ((mask & (GenMask<V>) a) | (~mask & (GenMask<V>) b));
}

template <typename V> GEN_INLINE V genAbs (V x) noexcept
{
    GenMask<V> noSign;
    for (int i = 0; i < genLanes<V>; ++i)
        noSign[i] = 0x7FFFFFFFFFFFFFFF;
    return (V) ((GenMask<V>) x & noSign);
}

template <typename V> GEN_INLINE bool genAnyLane (GenMask<V> mask) noexcept
{
    std::int64_t any = 0;
    for (int i = 0; i < genLanes<V>; ++i)
        any |= mask[i];
    return any != 0;
}

// sin for the soft clipper. The argument is reduced by the nearest multiple of pi, split in three parts so
// that the reduction is exact to well below 1e-20, and the remainder r in [-pi/2, pi/2] goes through
// r + r^3 P(r^2), P of degree 6 fitted for the smallest largest error on that interval (about 1.1e-16). The
// result agrees with libm's sin to a few units in the last place for |x| < 2^20; the clipper only asks for
// |x| < 10.
template <typename V> GEN_INLINE V genFastSin (V x) noexcept
{
    const V magic = genSplat<V> (6755399441055744.0);   // 1.5 x 2^52: adding it rounds to an integer
    const V rounded = x * genSplat<V> (0.3183098861837907) + magic;
    const V j = rounded - magic;

    const V r = ((x - j * genSplat<V> (3.1415927410125732)) - j * genSplat<V> (-8.742278012618954e-08))
                - j * genSplat<V> (1.2246467991473532e-16);
    const V z = r * r;

    // Estrin's scheme: a shallow dependency chain, since the clipper's passes are latency-bound.
    const V z2 = z * z, z4 = z2 * z2;
    const V c01 = genSplat<V> (-0.16666666666665814) + genSplat<V> (0.008333333333262893) * z;
    const V c23 = genSplat<V> (-0.00019841269820097511) + genSplat<V> (2.755731607736407e-06) * z;
    const V c45 = genSplat<V> (-2.5051851516928035e-08) + genSplat<V> (1.604730175346246e-10) * z;
    const V c456 = c45 + genSplat<V> (-7.364652611639946e-13) * z2;
    const V p = (c01 + c23 * z2) + c456 * z4;
    const V s = r + (r * z) * p;

    // sin(x) = (-1)^j sin(r); the parity of j is the lowest mantissa bit of 'rounded'.
    return (V) ((GenMask<V>) s ^ ((GenMask<V>) rounded << 63));
}
