#pragma once

#include <juce_core/juce_core.h>

namespace hush::test
{
    /** Takes the place of JUCE's logger (standard error) while it lives and keeps every line written meanwhile. */
    class CapturingLogger : public juce::Logger
    {
    public:
        CapturingLogger() { juce::Logger::setCurrentLogger (this); }
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& message) override { messages.add (message); }

        juce::StringArray messages;
    };
} // namespace hush::test
