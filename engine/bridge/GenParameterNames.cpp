/*
 * Parses the underscore-separated names a kernel gives its parameters into a kind, identifier,
 * display name, unit, step, list items and version. parseKernelParameterName takes tokens off in a
 * fixed order. It removes an optional trailing version token, then reads the kind from the front.
 * For sliders and floats it then takes two step tokens from the back; for lists it takes the count
 * and the items. Last, it takes the unit from the back, and what remains becomes the identifier
 * and display name. splitBeforeCapitals builds the readable texts, and skewForName picks range
 * skews by substring match.
 */
#include "GenParameterNames.h"
#include "GenValueTexts.h"

#include <limits>

namespace
{
    bool isAsciiCapital (juce::juce_wchar c) noexcept
    {
        return c >= 'A' && c <= 'Z';
    }

    // A last token such as "v3" or "v12" (or a bare "v") is a version hint, not part of the name.
    bool readVersionSuffix (const juce::String& lastToken, int& version)
    {
        if (!lastToken.startsWithChar ('v'))
            return false;

        // removeCharacters drops every 'v', so the token must be 'v' followed only by digits; a
        // bare "v" leaves no digits and yields version 0.
        const auto digits = lastToken.removeCharacters ("v");

        if (!digits.containsOnly ("0123456789"))
            return false;

        // Saturate rather than wrap: an absurd suffix must not turn into a negative version.
        long long value = 0;

        // Each step is capped before the next multiplication, so value times 10 always fits in
        // long long; "v99999999999" ends at the int maximum.
        for (auto p = digits.getCharPointer (); !p.isEmpty ();)
            value = juce::jmin ((long long)std::numeric_limits<int>::max (),
                                value * 10 + (long long)(p.getAndAdvance () - '0'));

        version = (int)value;
        return true;
    }

    juce::String afterLast (const juce::String& s)
    {
        return s.fromLastOccurrenceOf ("_", false, false);
    }
    juce::String beforeLast (const juce::String& s)
    {
        return s.upToLastOccurrenceOf ("_", false, false);
    }
    juce::String afterFirst (const juce::String& s)
    {
        return s.fromFirstOccurrenceOf ("_", false, false);
    }
    juce::String beforeFirst (const juce::String& s)
    {
        return s.upToFirstOccurrenceOf ("_", false, false);
    }

    juce::StringArray splitAtUnderscores (const juce::String& text)
    {
        juce::StringArray tokens;

        // n underscores give n + 1 tokens, empty ones included: "a__b" gives "a", "", "b".
        if (text.isEmpty ())
            return tokens;

        for (auto remaining = text;;)
        {
            const auto split = remaining.indexOfChar ('_');

            if (split < 0)
            {
                tokens.add (remaining);
                return tokens;
            }

            tokens.add (remaining.substring (0, split));
            remaining = remaining.substring (split + 1);
        }
    }
} // namespace

//==============================================================================
bool KernelParameterName::makesHostParameter () const
{
    return kind == "slider" || kind == "float" || kind == "list" || kind == "toggle" || kind == "bool";
}

juce::String splitBeforeCapitals (const juce::String& camelCase)
{
    juce::String result;
    bool inWord = false;
    bool previousWasCapital = false;

    for (auto p = camelCase.getCharPointer (); !p.isEmpty ();)
    {
        const auto c = p.getAndAdvance ();
        const auto capital = isAsciiCapital (c);

        // A space goes in only where a capital follows a non-capital inside a word, so a run of
        // capitals stays one word; digits are not capitals, so "Band2Gain" gives "Band2 Gain".
        if (capital && !previousWasCapital)
        {
            if (inWord)
                result << ' ';

            inWord = true;
        }

        if (inWord)
            result << c;

        previousWasCapital = capital;
    }

    return result;
}

float skewForName (const juce::String& rest, float& interval)
{
    // Checks run in this order and the first substring found wins; interval is written only for
    // the crossover names, otherwise the caller's value stays.
    if (rest.contains ("DetectionGain"))
        return 0.3f;

    if (rest.contains ("DuckAmount"))
        return 0.4f;

    if (rest.contains ("CrossoverLow") || rest.contains ("CrossoverMid") || rest.contains ("CrossoverHigh"))
    {
        interval = 1.0f;
        return 0.3f;
    }

    if (rest.contains ("SubFrequency"))
        return 0.47f;

    return 1.0f;
}

KernelParameterName parseKernelParameterName (const juce::String& fullName)
{
    KernelParameterName result;
    result.name = fullName;

    // "slider_Volume_dB_0_1_v2" gives version 2 and name "slider_Volume_dB_0_1"; without a version
    // token the name stays whole and version keeps its default.
    if (readVersionSuffix (afterLast (fullName), result.version))
        result.name = beforeLast (fullName);

    result.kind = beforeFirst (result.name).toLowerCase ();
    auto rest = afterFirst (result.name);

    // "DBG" is a prefix of the name part, not a token of its own.
    rest = rest.replace ("DBG_", "DBG-");

    // Trace for "slider_Volume_dB_0_1": fraction "1", integer "0", step 0.1, leaving rest
    // "Volume_dB" for the unit step below.
    if (result.kind == "slider" || result.kind == "float")
    {
        // The step is written as integer digits then fraction digits: "0_1" is 0.1.
        const auto fraction = afterLast (rest);
        rest = beforeLast (rest);
        const auto integer = afterLast (rest);
        rest = beforeLast (rest);

        result.step = (float)GenValueTexts::parseLeadingNumber (integer + "." + fraction);
    }
    else if (result.kind == "list")
    {
        // The item count token is not trusted; the items are counted instead.
        const auto after = afterFirst (rest);
        // For "list_Mode_3_Off_Low_High", after is "3_Off_Low_High", rest becomes "Mode_", and the
        // items are "Off", "Low", "High"; the trailing "_" lets the unit and name steps below
        // yield "Mode".
        rest = rest.upToFirstOccurrenceOf (after, false, false);

        for (const auto& item : splitAtUnderscores (afterFirst (after)))
            result.items.add (splitBeforeCapitals (item));
    }

    result.unit = afterLast (rest);

    // List names carry no unit token, so whatever was taken from the back is discarded.
    if (result.unit == "None" || result.kind == "list")
        result.unit = {};

    rest = beforeLast (rest).replaceCharacter ('_', ' ');

    result.rest = rest;
    // The identifier keeps the spaces made from inner underscores and is used with the version as
    // the host parameter ID.
    result.id = rest.toLowerCase ();
    result.displayName = splitBeforeCapitals (rest);

    if (result.kind == "internal")
        result.internalWord = rest.upToFirstOccurrenceOf (" ", false, false).toLowerCase ();

    return result;
}
