#pragma once

#include <juce_core/juce_core.h>

/** Base of the scope's self-tests: registers a test under the category the scope's runner looks for. */
class OscilloscopeUnitTest : public juce::UnitTest
{
public:
    static constexpr const char* category = "oscilloscope";

protected:
    explicit OscilloscopeUnitTest (const juce::String& testName) : juce::UnitTest (testName, category) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeUnitTest)
};
