// The scope's built-in self-tests: they pass, run once per process however many processors exist, and stay quiet.

#include "scope/OscilloscopeProcessor.h"
#include "scope/OscilloscopeTestRunner.h"
#include "scope/OscilloscopeUnitTest.h"
#include "scope/Phasor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    /** Collects what is written to JUCE's log while it lives. */
    struct CapturedLog : juce::Logger
    {
        // Installs itself as JUCE's current logger for its lifetime and removes itself on
        // destruction, so each test sees only the lines written while it runs.
        CapturedLog() { juce::Logger::setCurrentLogger (this); }
        ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    };

    // A juce::UnitTest registers itself on construction; its own category keeps it out of runs of
    // the scope's category.
    class AlwaysFailingTest : public juce::UnitTest
    {
    public:
        AlwaysFailingTest() : juce::UnitTest ("AlwaysFailing", "scope-runner-check") {}

        void runTest() override
        {
            // One passing and one failing expect, so a run reports exactly one failure.
            beginTest ("one of each");
            expect (true);
            expect (false, "deliberately");
        }
    };

    // A static instance, so the test is registered before any test body runs.
    AlwaysFailingTest alwaysFailingTest;
}

TEST (ScopeSelfTests, PassOnceEachAndPrintNothing)
{
    CapturedLog log;
    OscilloscopeTestRunner runner;

    // runQuietly gives 0 here, where all pass, and 1 below for the single failing expect.
    EXPECT_EQ (runner.runQuietly (OscilloscopeUnitTest::category), 0);
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    juce::StringArray testNames;
    // Results come one per section, so names are deduplicated before comparing.
    for (int i = 0; i < runner.getNumResults(); ++i)
        testNames.addIfNotAlreadyThere (runner.getResult (i)->unitTestName);

    EXPECT_EQ (testNames, juce::StringArray ({ "HelpersTest", "PhasorTest" }));
    EXPECT_EQ (runner.getNumResults(), 5) << "one section of HelpersTest, four of PhasorTest, each run once";
}

TEST (ScopeSelfTests, FailuresAreTheOnlyLinesWritten)
{
    CapturedLog log;
    OscilloscopeTestRunner runner;

    EXPECT_EQ (runner.runQuietly ("scope-runner-check"), 1);
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].contains ("AlwaysFailing / one of each"));
    EXPECT_TRUE (log.lines[0].contains ("deliberately"));
}

TEST (ScopeSelfTests, RunOnceHoweverManyProcessorsAreMadeAndOnWhateverThreads)
{
    std::vector<std::thread> threads;
    // Each thread builds and destroys a processor; with the one below, five are made in all.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back ([] { ZelkAudio::Oscilloscope::Processor processor; });
    for (auto& t : threads)
        t.join();

    ZelkAudio::Oscilloscope::Processor another;
    // The self-tests ran once across all five processors, and a direct call to runOncePerProcess
    // then returns 0.
    EXPECT_EQ (OscilloscopeTestRunner::getProcessRunCount(), 1);
    EXPECT_EQ (OscilloscopeTestRunner::runOncePerProcess(), 0);
}

TEST (ScopeSelfTests, PhasorEdgesTheSelfTestsLeaveOut)
{
    using P = ZelkAudio::Oscilloscope::Phasor<float>;

    // A range whose start is not below its end (2 to 2, or 9 to 2) leaves the value unchanged.
    EXPECT_EQ (P::incValue (3.5f, 2.0f, 2.0f, 4), 3.5f) << "an empty range leaves the value alone";
    EXPECT_EQ (P::incValue (7.0f, 9.0f, 2.0f, 4), 7.0f);
    // At 1e9 neighbouring floats are 64 apart, so there is no fractional part and wrapping gives
    // 0.
    EXPECT_EQ (P::wrap (1.0e9f), 0.0f) << "too large for steps of 1, still wrapped at once";
    // With hold true a value past 1 is held at 1; with false it wraps to its fraction, 0.75.
    EXPECT_EQ (P::wrapOrHold (1.75f, true), 1.0f);
    EXPECT_EQ (P::wrapOrHold (1.75f, false), 0.75f);
}
