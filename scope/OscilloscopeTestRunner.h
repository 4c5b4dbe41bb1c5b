#pragma once

#include <juce_core/juce_core.h>

/** Runs the scope's self-tests. A plug-in scan creates many processors, possibly on several threads, so the tests
    run once per process, and a passing run prints nothing: only failed checks reach the log. */
class OscilloscopeTestRunner : public juce::UnitTestRunner
{
public:
    OscilloscopeTestRunner() = default;
    ~OscilloscopeTestRunner() override = default;

    /** Runs the tests of the scope's category the first time it is called in the process, on the calling thread;
        callers on other threads wait until that run has finished. Returns the number of failed checks. */
    static int runOncePerProcess();
    /** How many times runOncePerProcess has actually run the tests: 0 or 1. */
    static int getProcessRunCount();

    /** Runs every registered test of a category now and writes each failed check to the log.
        Returns the number of failed checks. */
    int runQuietly (const juce::String& category);

protected:
    void logMessage (const juce::String&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeTestRunner)
};
