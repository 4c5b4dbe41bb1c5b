#pragma once

#include <functional>
#include <juce_core/juce_core.h>

// Value <-> text functions handed to the host parameters built from kernel names.
// Everything here is pure: hosts call these from any thread, at any time.
namespace GenValueTexts
{
    // Label of a unit token; for switches the label holds "offText | onText".
    juce::String getUnitLabel (const juce::String& unit);

    // Number text whose decimals follow the step (step 1 shows the plain number).
    juce::String formatParameterValue (double value, double step);

    // The tempo-synced speeds' texts, index 1..22 at [0..21].
    inline constexpr const char* noteValueTexts[] = {"1/64T", "1/64", "1/64D", "1/32T", "1/32", "1/32D", "1/16T", "1/16",
                                                     "1/16D", "1/8T", "1/8",   "1/8D",  "1/4T", "1/4",   "1/4D",  "1/2T",
                                                     "1/2",   "1/2D", "1/1",   "2/1",   "3/1",  "4/1"};

    // Tempo-synced speeds: index 1..22 <-> "1/64T" .. "4/1".
    juce::String noteValueToText (float value);
    float noteValueFromText (const juce::String& text);

    // MIDI note number <-> "C3" (60) style names.
    juce::String midiNoteToText (float value, int maximumLength);
    float midiNoteFromText (const juce::String& text);

    // Decimal number at the start of the text, leading white space skipped;
    // 0 when the text does not start with a number. Never NaN or infinite.
    double parseLeadingNumber (const juce::String& text) noexcept;

    struct FloatTexts
    {
        std::function<juce::String (float, int)> toText;
        std::function<float (const juce::String&)> fromText;
    };

    struct BoolTexts
    {
        std::function<juce::String (bool, int)> toText;
        std::function<bool (const juce::String&)> fromText;
    };

    // "Notes", "Midipitch", a unit ending in "Off" (the minimum reads "Off"), or a plain number.
    FloatTexts textsForUnit (const juce::String& unit, float step, float minimum);

    // State texts taken from getUnitLabel (unit): "Off | On" gives "Off" and "On".
    BoolTexts stateTexts (const juce::String& unit);
} // namespace GenValueTexts
