/*
 * Checks sampleToY against hand-worked points. Each expected height follows top + height * (0.5 -
 * 0.5 * value): for example, 0.5 in a 200-high rectangle at top 0 gives 200 * (0.5 - 0.25) = 50,
 * and -1 at top 10, height 100 gives 10 + 100 * 1 = 110.
 */
#pragma once

#include "OscilloscopeUnitTest.h"
#include "ScopeHelpers.h"

namespace ZelkAudio::Oscilloscope::Helpers
{
    /** Self-test of the value-to-height mapping of the traces. */
    class HelpersTest : public OscilloscopeUnitTest
    {
    public:
        HelpersTest() : OscilloscopeUnitTest ("HelpersTest") {}

        void runTest() override
        {
            beginTest ("sampleToY");
            expectEquals (sampleToY (1.0f, 10.0f, 100.0f), 10.0f);
            expectEquals (sampleToY (-1.0f, 10.0f, 100.0f), 110.0f);
            expectEquals (sampleToY (0.0f, 10.0f, 100.0f), 60.0f);
            expectEquals (sampleToY (0.5f, 0.0f, 200.0f), 50.0f);
            expectEquals (sampleToY (-0.5f, 0.0f, 200.0f), 150.0f);
        }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpersTest)
    };
}
