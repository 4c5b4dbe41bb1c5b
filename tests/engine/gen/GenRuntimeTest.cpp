// Reference values of the kernel's building blocks.
#include "GenRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Read during static initialisation, before any test can draw.
    const std::uint64_t noiseStateAtLoad = GenNoise::stateForTesting();
}

// The state is 2 after load, and one draw advances it by state × 1664525 + 1013904223, here 2 ×
// 1664525 + 1013904223 = 1017233273.
TEST (GenNoise, StartsFromSeedTwoAndFollowsTheLinearCongruence)
{
    EXPECT_EQ (noiseStateAtLoad, 2u);

    GenNoise::reseedForTesting (GenNoise::seedAtLoad);
    // Comparing with a float literal widened to double checks that each draw is exactly a float
    // value, not only close to it.
    EXPECT_EQ (GenNoise::draw(), double (-0.4726884365081787f));
    EXPECT_EQ (GenNoise::stateForTesting(), 1017233273u);
    EXPECT_EQ (GenNoise::draw(), double (0.013825416564941406f));
}

TEST (GenNoise, DrawsStayInMinusOneToOneAndWrapModulo2To64)
{
    // Starting from the all-ones state makes the multiply overflow; the expected value uses the
    // same unsigned 64-bit arithmetic, so it checks wrapping modulo 2^64.
    GenNoise::reseedForTesting (~std::uint64_t (0));
    GenNoise::draw();
    EXPECT_EQ (GenNoise::stateForTesting(), ~std::uint64_t (0) * 1664525u + 1013904223u);

    // lo and hi start past each other, so the first draw sets both; after 100000 draws both ends
    // of [-1, 1) must come within 0.001 while 1 itself is never reached.
    double lo = 1.0, hi = -1.0;
    for (int i = 0; i < 100000; ++i)
    {
        const double r = GenNoise::draw();
        lo = std::min (lo, r);
        hi = std::max (hi, r);
    }
    EXPECT_GE (lo, -1.0);
    EXPECT_LT (hi, 1.0);
    EXPECT_LT (lo, -0.999);
    EXPECT_GT (hi, 0.999);
}

// From 0 toward target 1 with length 4, each step moves 1/4 and the ramp then stays exactly on the
// target.
TEST (GenRamp, GlidesInStraightLinesAndRestartsFromWhereItIs)
{
    GenRamp ramp;
    std::vector<double> got;
    for (int i = 0; i < 6; ++i)
        got.push_back (ramp.step (1.0, 4.0));
    EXPECT_EQ (got, (std::vector<double> { 0.0, 0.25, 0.5, 0.75, 1.0, 1.0 }));

    // Half-way down to 0, a new target restarts the line from the current value.
    GenRamp r2;
    for (int i = 0; i < 5; ++i)
        r2.step (1.0, 4.0);
    // The ramp sits at 1; this first step toward 0 is the restart and returns 1, so the next step
    // is half the way down with length 2.
    r2.step (0.0, 2.0);
    EXPECT_EQ (r2.step (0.0, 2.0), 0.5);
    EXPECT_EQ (r2.step (-1.0, 2.0), 0.5);   // restart sample holds the value
    // From 0.5 toward -1 with length 2, each step moves 1.5 / 2 = 0.75.
    EXPECT_EQ (r2.step (-1.0, 2.0), -0.25);
    EXPECT_EQ (r2.step (-1.0, 2.0), -1.0);

    GenRamp zeroLength;
    // With length 0 the ramp takes no step at all and stays at its start of 0 instead of jumping
    // to the target.
    EXPECT_EQ (zeroLength.step (1.0, 0.0), 0.0);
    EXPECT_EQ (zeroLength.step (1.0, 0.0), 0.0);   // length 0 never moves
}

TEST (GenGuards, WrapAndGuardsFollowTheirDefinitions)
{
    struct WrapCase { double in, out; };
    // Results lie in [0, 1): negatives wrap upward (-0.25 gives 0.75, -3.5 gives 0.5) and whole
    // numbers give 0.
    for (auto c : { WrapCase { -0.25, 0.75 }, { 1.0, 0.0 }, { 0.5, 0.5 }, { 2.75, 0.75 }, { 0.0, 0.0 }, { -3.5, 0.5 } })
        EXPECT_EQ (genWrap01 (c.in), c.out) << c.in;

    const double tiny = std::ldexp (1.0, -1022);   // smallest normal: exponent field 1
    struct GuardCase { double in, subnormal, overflow; };
    // The subnormal guard zeroes denormals and also the smallest normal 2^-1022, keeping 2^-1021
    // and up; the overflow guard keeps 2^1022 but zeroes 2^1023, infinity and NaN. Ordinary values
    // and their signs pass both unchanged.
    for (auto c : { GuardCase { 0.0, 0.0, 0.0 },
                    { std::numeric_limits<double>::denorm_min(), 0.0, std::numeric_limits<double>::denorm_min() },
                    { tiny, 0.0, tiny },
                    { std::ldexp (1.0, -1021), std::ldexp (1.0, -1021), std::ldexp (1.0, -1021) },
                    { 1.5, 1.5, 1.5 },
                    { -2.0, -2.0, -2.0 },
                    { std::ldexp (1.0, 1022), std::ldexp (1.0, 1022), std::ldexp (1.0, 1022) },
                    { std::ldexp (1.0, 1023), std::ldexp (1.0, 1023), 0.0 },
                    { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0.0 } })
    {
        EXPECT_EQ (genSubnormalGuard (c.in), c.subnormal) << c.in;
        EXPECT_EQ (genOverflowGuard (c.in), c.overflow) << c.in;
    }
    EXPECT_EQ (genOverflowGuard (std::nan ("")), 0.0);
}

TEST (GenCycle, ReadsTheCosineTableAtItsPhase)
{
    GenCosineTable table;
    ASSERT_TRUE (table.build());
    // With 16384 entries, each entry spans 2^18 of the 32-bit phase.
    ASSERT_EQ (table.size, 16384);

    GenCycle c;
    c.reset (48000.0);
    // The first call returns the table at phase 0, which is 1, and advances the phase only
    // afterwards.
    EXPECT_EQ (c.frequency (table.data.get(), 1000.0), 1.0);   // phase 0 first
    // The increment is the frequency as a fraction of the rate, scaled to 2^32 and truncated: 1000
    // × 4294967296 / 48000 ≈ 89478485.33 gives 89478485.
    EXPECT_EQ (c.increment, std::uint32_t (std::trunc (1000.0 * 4294967296.0 / 48000.0)));
    EXPECT_EQ (c.phase, c.increment);

    // Phase mode follows cos(2 pi p) to table accuracy.
    GenCycle p;
    p.reset (48000.0);
    for (double ph = 0.0; ph < 1.0; ph += 0.0137)
        EXPECT_NEAR (p.atPhase (table.data.get(), ph), std::cos (2.0 * M_PI * ph), 1e-7) << ph;
    // Half a cycle lands exactly on an entry, so the result is -1 with no interpolation error.
    EXPECT_EQ (p.atPhase (table.data.get(), 0.5), -1.0);

    // The fraction scale is 1/262143-ish, not 1/262144: the last step before an entry overshoots slightly.
    const double t0 = table.data[0], t1 = table.data[1];
    // 0x3FFFF is the last phase before entry 1, so the read interpolates between entries 0 and 1
    // with the fraction multiplied by this scale rather than divided by 2^18.
    EXPECT_EQ (GenCycle::read (table.data.get(), 0x3FFFFu), (t1 - t0) * (double (0x3FFFF) * 3.81471181759574e-06) + t0);
}

TEST (GenSmoother, ReachesOneTenThousandthOfTheDistanceInItsTime)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (double seconds : { 1.0, 2.0 })
        {
            GenSmoother s;
            // Reset with twice the rate, the smoother needs twice as many samples, 2 s' worth, to
            // come within 1e-4 of its target; n below matches the value passed to reset in both
            // cases.
            s.reset (seconds == 2.0 ? rate + rate : rate);
            const int n = int (seconds * rate);
            double v = 0.0;
            for (int i = 0; i < n; ++i)
                v = s.step (1.0);
            EXPECT_NEAR (1.0 - v, 1e-4, 1e-8) << rate << " " << seconds;
        }
    }
}

TEST (GenChangeAndCounter, DetectDirectionAndFireEveryPeriod)
{
    GenChange ch;
    std::vector<int> got;
    for (double x : { 0.0, 1.0, 1.0, -2.0, 3.0 })
        got.push_back (ch.step (x));
    // Each step gives the sign of the change from the previous input, starting from 0: no change,
    // up, no change, down, up.
    EXPECT_EQ (got, (std::vector<int> { 0, 1, 0, -1, 1 }));

    GenCounter c;
    std::vector<int> fired;
    for (int i = 1; i <= 2048 * 3; ++i)
        if (c.step (2048.0))
            fired.push_back (i);
    // A whole period of 2048 fires on every 2048th step, counting steps from 1.
    EXPECT_EQ (fired, (std::vector<int> { 2048, 4096, 6144 }));

    GenCounter frac;   // fractional period: the remainder carries over
    fired.clear();
    for (int i = 1; i <= 10; ++i)
        if (frac.step (2.5))
            fired.push_back (i);
    // With a period of 2.5 the gaps between firings alternate 3 and 2 (3, 5, 8, 10), one firing
    // per 2.5 steps on average.
    EXPECT_EQ (fired, (std::vector<int> { 3, 5, 8, 10 }));

    GenCounter off;
    // A period of 0 never fires, rather than firing on every step.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (off.step (0.0));
}

TEST (GenDelay, ClampsItsDelayAndInterpolatesLinearly)
{
    GenDelay d;
    // reset reports success, and the reads below rely on the buffer it sets up.
    ASSERT_TRUE (d.reset());

    // Very first sample: delay 0 reads entry 0 (still empty).
    EXPECT_EQ (d.read (0.0), 0.0);
    d.write (1.0);
    d.advance();

    for (int i = 2; i <= 60000; ++i)   // input i at sample i - 1
    {
        d.write (double (i));
        d.advance();
    }
    // Last written value 60000; a delay of d returns the input of d samples ago.
    EXPECT_EQ (d.read (0.0), 60000.0);   // raised to 1
    EXPECT_EQ (d.read (1.0), 60000.0);
    EXPECT_EQ (d.read (2.0), 59999.0);
    // Fractional delays interpolate between neighbours: 2.25 lies a quarter of the way from 59999
    // toward 59998.
    EXPECT_EQ (d.read (2.25), 59998.75);
    // Delay d reads the d-th most recent write (1 is the last), so the limit of 44100 gives the
    // input 60000 - 44099 = 15901.
    EXPECT_EQ (d.read (50000.0), 60000.0 - 44099.0);   // limited to 44100
    EXPECT_EQ (d.read (std::nan ("")), 60000.0);       // a NaN delay falls to the shortest
}

// Over [-10.5, 3.5), in steps of 14/400000 taken two lanes at a time, the vector sine must stay
// within 5e-16 of std::sin.
TEST (GenFastSine, AgreesWithLibmOverTheClippersDomain)
{
    double worst = 0.0;
    for (int i = 0; i < 400000; i += 2)
    {
        // Each vector holds two neighbouring grid points, so every point of the grid is checked
        // exactly once.
        const GenVec2 x { -10.5 + 14.0 * double (i) / 400000.0, -10.5 + 14.0 * double (i + 1) / 400000.0 };
        const GenVec2 s = genFastSin (x);
        for (int l = 0; l < 2; ++l)
            worst = std::max (worst, std::fabs (s[l] - std::sin (x[l])));
    }
    EXPECT_LT (worst, 5e-16);

    // Edges the clipper actually hits.
    for (double x : { 0.0, 1.57079633, 3.1415926, -9.4, 1e-300, -1.5707963267948966 })
        EXPECT_NEAR (genFastSin (genSplat<GenVec2> (x))[0], std::sin (x), 5e-16) << x;
}

//==============================================================================
// The batch forms the fast path uses give the same bits as their one-at-a-time originals.

TEST (GenNoise, JumpingAheadMatchesDrawingOneByOne)
{
    // Counts include 0, small odd ones, sizes that are not powers of two, and one past 2^16.
    for (int n : { 0, 1, 2, 3, 64, 129, 1000, 65537 })
    {
        // A seed that differs for each count.
        const std::uint64_t seed = 0x9E3779B97F4A7C15u + std::uint64_t (n);
        GenNoise::reseedForTesting (seed);
        std::vector<double> oneByOne;
        for (int i = 0; i < n; ++i)
            oneByOne.push_back (GenNoise::draw());
        const std::uint64_t after = GenNoise::stateForTesting();

        // ahead(seed, n) must give the state that n single draws leave.
        EXPECT_EQ (GenNoise::ahead (seed, n), after) << n;

        GenNoise::reseedForTesting (seed);
        // reserve(n) returns the state before the batch and moves the shared state past all n
        // draws at once; draw i of the batch is the value of the state i + 1 steps on from that
        // start.
        const std::uint64_t start = GenNoise::reserve (n);
        EXPECT_EQ (start, seed);
        EXPECT_EQ (GenNoise::stateForTesting(), after) << n;
        // Stepping by 1 + n / 7 checks about seven draws per count, so the 65537 case stays short
        // while first and later draws are both covered.
        for (int i = 0; i < n; i += 1 + n / 7)
            EXPECT_EQ (GenNoise::valueOf (GenNoise::ahead (start, i + 1)), oneByOne[std::size_t (i)]) << n << " draw " << i;
    }
}

TEST (GenRamp, GlidingABatchMatchesSteppingFrameByFrame)
{
    struct Case
    {
        const char* what;
        double firstTarget, length;   // set up with one step toward firstTarget, then 'settle' more steps
        int settle;
        double target;                // the batch's target
        int frames;
    };
    const Case cases[] = {
        { "inside the line", 1.0, 16800.0, 100, 1.0, 64 },
        { "arrives within the batch", 0.7, 100.0, 60, 0.7, 64 },
        { "arrives on the last frame", 1.0, 10.0, 5, 1.0, 5 },
        { "already there", -0.3, 4.0, 10, -0.3, 64 },
        { "new target restarts the line", 1.0, 50.0, 20, -1.0, 64 },
        { "longer than one pass", 0.4, 300.0, 1, 0.4, 200 },
        { "fractional length", -0.9, 15435.000000000002, 15000, -0.9, 64 },
    };
    for (const auto& c : cases)
    {
        GenRamp a, b;
        // Both ramps take settle + 1 steps (the loop includes settle), so they enter the batch in
        // the same state.
        for (int i = 0; i <= c.settle; ++i)
        {
            a.step (c.firstTarget, c.length);
            b.step (c.firstTarget, c.length);
        }
        std::vector<double> stepped, glided (std::size_t (c.frames), 0.0);
        for (int i = 0; i < c.frames; ++i)
            stepped.push_back (a.step (c.target, c.length));
        // glide writes frames values into glided and must leave b's state where the same number of
        // single steps left a.
        b.glide (c.target, c.length, glided.data(), c.frames);
        EXPECT_EQ (glided, stepped) << c.what;

        // And the state it leaves behind carries on the same way.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ (b.step (c.target, c.length), a.step (c.target, c.length)) << c.what;
    }
}

TEST (GenGuards, WideFormsAgreeWithTheOriginalsOverTheirDomain)
{
    // Points at and one ulp either side of 1 and 2, the smallest subnormal, and values up to just
    // below 2^31, where truncation to 32 bits is at its edge.
    std::vector<double> xs = { 0.0, 0x1p-1074, 0.25, 0.5, 0.9999999999999999, 1.0, 1.0000000000000002, 1.5,
                               1.9999999999999998, 2.0, 3.75, 1e9 + 0.5, 2147483647.0, 2147483647.9999998 };
    for (int i = 0; i < 1000; ++i)
        xs.push_back (double (i) * 0.0021 + 0.3 * std::sin (i));
    for (double x : xs)
    {
        // Negative values (the sine term makes some) and NaN are skipped; the truncation forms are
        // still compared at both x and -x below.
        if (! (x >= 0.0))
            continue;
        EXPECT_EQ (genBitsOf (genWrap01Small (x)), genBitsOf (genWrap01 (x))) << x;
        // pointOfUnit is compared with pointOf only for x below 1.
        if (x < 1.0)
            EXPECT_EQ (GenCycle::pointOfUnit (x), GenCycle::pointOf (x)) << x;
        for (double v : { x, -x })
            EXPECT_EQ (GenCycle::low32OfTruncSmall (v), GenCycle::low32OfTrunc (v)) << v;
    }
    for (double p : { 0.5, 0.49999999999999994, 0.5000000000000001, 0.9999999999999999, 0.75 })
        EXPECT_EQ (GenCycle::pointOfUnit (p), GenCycle::pointOf (p)) << p;

    // genChoose must return the chosen operand's exact bits, including -0.0 and -infinity.
    for (bool c : { false, true })
        for (double a : { 0.0, -0.0, 1.5, -std::numeric_limits<double>::infinity() })
            EXPECT_EQ (genBitsOf (genChoose (c, a, 7.0)), genBitsOf (c ? a : 7.0));
}
