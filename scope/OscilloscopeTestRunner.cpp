#include "OscilloscopeTestRunner.h"

#include "PhasorTest.h"
#include "ScopeHelpersTest.h"

#include <atomic>
#include <mutex>

namespace
{
    // Registered with JUCE at start-up; defined here, with the runner, so that linking the runner links them too.
    ZelkAudio::Oscilloscope::Helpers::HelpersTest helpersTest;
    ZelkAudio::Oscilloscope::PhasorTest phasorTest;

    std::atomic<int> processRunCount { 0 };
}

int OscilloscopeTestRunner::runOncePerProcess()
{
    static std::once_flag once;
    static int failures = 0;

    std::call_once (once, []
    {
        OscilloscopeTestRunner runner;
        failures = runner.runQuietly (OscilloscopeUnitTest::category);
        processRunCount.fetch_add (1);
    });

    return failures;
}

int OscilloscopeTestRunner::getProcessRunCount()
{
    return processRunCount.load();
}

int OscilloscopeTestRunner::runQuietly (const juce::String& category)
{
    // A seed of our own, so that a failure report can name it.
    const auto seed = (juce::int64) juce::Random().nextInt (0x7ffffff);
    runTestsInCategory (category, seed);

    int failures = 0;

    for (int i = 0; i < getNumResults(); ++i)
    {
        const auto* result = getResult (i);

        if (result == nullptr || result->failures == 0)
            continue;

        failures += result->failures;

        for (const auto& message : result->messages)
            juce::Logger::writeToLog ("Self-test " + result->unitTestName + " / " + result->subcategoryName + " (seed 0x"
                                      + juce::String::toHexString (seed) + ") " + message);
    }

    return failures;
}
