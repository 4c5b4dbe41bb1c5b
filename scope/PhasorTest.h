/*
 * Self-test of Phasor, registered under the scope's category so the process-wide runner runs it.
 * It checks next() and the one-turn incValue on steps that are exact binary fractions, and the
 * range incValue on random ranges. It also checks that a Phasor stepped by next() and a value
 * stepped by incValue stay equal over 10000 random steps.
 */
#pragma once

#include "OscilloscopeUnitTest.h"
#include "Phasor.h"

namespace ZelkAudio::Oscilloscope
{
    /** Self-test of the wrapping phase arithmetic of the sweep. */
    class PhasorTest : public OscilloscopeUnitTest
    {
    public:
        PhasorTest() : OscilloscopeUnitTest ("PhasorTest") {}

        void runTest() override
        {
            using P = Phasor<double>;

            beginTest ("Phasor::next()");
            {
                P phasor (0.5, 0.5);
                expectEquals (phasor.next(), 0.0);     // 1 wraps to 0
                expectEquals (phasor.next(), 0.5);
                phasor.setIncrement (0.25);
                expectEquals (phasor.next(), 0.75);
                // 0.75 + 0.25 lands exactly on 1 again and wraps to 0.
                expectEquals (phasor.next(), 0.0);
            }

            beginTest ("Phasor::incValue(FloatType, numSteps");
            {
                expectEquals (P::incValue (0.5, 2.0), 0.0);
                expectEquals (P::incValue (0.0, 4.0), 0.25);
                expectEquals (P::incValue (0.123 - 0.125, 8.0), 0.123);   // both steps are exact in binary
                // 0.75 + 0.25 reaches exactly 1, the end of the turn, which wraps to 0.
                expectEquals (P::incValue (0.75, 4.0), 0.0);
            }

            beginTest ("Phasor::incValue(FloatType, FloatType, FloatType, int)");
            {
                // getRandom draws from the runner's seed, which runQuietly writes into each
                // failure report, so a failing draw can be repeated.
                auto random = getRandom();

                for (int i = 0; i < 1000; ++i)
                {
                    // Drawn as floats so that max - min gives the range back exactly in double.
                    const double min = 100.0 * random.nextFloat();
                    const double range = 100.0 + 100.0 * random.nextFloat();
                    const double max = min + range;

                    // With 2 steps, min moves to the midpoint and the midpoint wraps back to min.
                    expectEquals (P::incValue (min, min, max, 2), min + range / 2);
                    expectEquals (P::incValue (min + range / 2, min, max, 2), min);
                    expectEquals (P::incValue (min, min, max, 4), min + range / 4);
                    // One step is a whole turn: (0 + 1) wraps to 0, so the value comes back to
                    // min.
                    expectEquals (P::incValue (min, min, max, 1), min);
                }
            }

            beginTest ("Phasor::incValue vs Phasor::next");
            {
                auto random = getRandom();
                P phasor;
                double stepped = 0.0;

                for (int i = 0; i < 10000; ++i)
                {
                    // Steps run from 0 to 4.999 in thousandths, so most exceed a whole turn and
                    // exercise the floor in wrap; a step of 0 leaves the phase where it is.
                    const double step = 0.001 * random.nextInt (5000);
                    const double numSteps = 1.0 / step;   // infinite for a step of 0, which 1 / numSteps turns back into 0
                    // Both sides add the same value 1 / numSteps, so next() and incValue must
                    // agree bit for bit, which expectEquals checks.
                    phasor.setIncrement (1.0 / numSteps);
                    stepped = P::incValue (stepped, numSteps);
                    expectEquals (phasor.next(), stepped);
                }
            }
        }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhasorTest)
    };
}
