/*
 * Converts parameter values to and from the texts hosts show: plain numbers, tempo-synced note
 * values, MIDI note names and two-state switches. textsForUnit and stateTexts choose converters by
 * the unit token of a parsed kernel name. They return std::function pairs whose lambdas capture
 * only copied values, so the pairs share no mutable state. Numbers are formatted by
 * formatParameterValue, which uses std::to_chars instead of locale-dependent printing. They are
 * read back through parseLeadingNumber and clamped to a finite float.
 */
#include "GenValueTexts.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

namespace GenValueTexts
{
    namespace
    {
        // Tables are plain constant arrays so that no call ever has to build or lock them.
        constexpr int numNoteValues = (int)std::size (noteValueTexts);

        // Output spelling only: sharps in upper case, indexed by pitch class.
        constexpr const char* sharpNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

        // Entry k stands for pitch class k % 12; the rows accept the spellings people type.
        constexpr const char* noteNames[] = {
            "C",  "C#", "D",  "D#", "E",  "F", "F#", "G",  "G#", "A",  "A#", "B", "C",  "Db", "D",  "Eb", "E",  "F",
            "Gb", "G",  "Ab", "A",  "Bb", "B", "c",  "c#", "d",  "d#", "e",  "f", "f#", "g",  "g#", "a",  "a#", "b",
            "c",  "db", "d",  "eb", "e",  "f", "gb", "g",  "ab", "a",  "bb", "b", "C",  "DB", "D",  "EB", "E",  "F",
            "GB", "G",  "AB", "A",  "BB", "B", "c",  "dB", "d",  "eB", "e",  "f", "gB", "g",  "aB", "a",  "bB", "b"};

        struct UnitLabel
        {
            const char* unit;
            const char* label;
        };

        // Keys are unit tokens with any trailing "Off" already dropped; a label holding " | "
        // gives a switch its off and on texts in that order, any other label is shown as the unit
        // itself.
        constexpr UnitLabel unitLabels[] = {
            {"Bypass", "Not Bypassed | Bypassed"}, {"OffOn", "Off | On"},
            {"Solo", "Not Soloed | Soloed"},       {"Mute", "Not Muted | Muted"},
            {"Enabled", "Disabled | Enabled"},     {"Link", "Unlinked | Linked"},
            {"MSHaas", "MidSide | Haas"},          {"Percent", "%"},
            {"Stereo", "Mono | Stereo"},           {"TimeMode", "Time | Sync"},
            {"NoteFreq", "Note | Frequency"},      {"FreqNote", "Frequency | Note"},
            {"LayerReplace", "Layer | Replace"},
        };

        constexpr const char* stateSeparator = " | ";

        // Shared immutable strings: handing out a copy only bumps a reference count.
        const juce::String& noteValueString (int index)
        {
            // The 22 note-value texts sit at 0..21, and "N/A" sits at index numNoteValues for
            // values outside the range.
            static const juce::String texts[] = {noteValueTexts[0],
                                                 noteValueTexts[1],
                                                 noteValueTexts[2],
                                                 noteValueTexts[3],
                                                 noteValueTexts[4],
                                                 noteValueTexts[5],
                                                 noteValueTexts[6],
                                                 noteValueTexts[7],
                                                 noteValueTexts[8],
                                                 noteValueTexts[9],
                                                 noteValueTexts[10],
                                                 noteValueTexts[11],
                                                 noteValueTexts[12],
                                                 noteValueTexts[13],
                                                 noteValueTexts[14],
                                                 noteValueTexts[15],
                                                 noteValueTexts[16],
                                                 noteValueTexts[17],
                                                 noteValueTexts[18],
                                                 noteValueTexts[19],
                                                 noteValueTexts[20],
                                                 noteValueTexts[21],
                                                 "N/A"};
            return texts[index];
        }

        const juce::String& offText ()
        {
            static const juce::String text ("Off");
            return text;
        }

        bool endsWithOff (const juce::String& unit)
        {
            return unit.endsWith ("Off");
        }

        // JUCE's slider attachments ask with a length of 0, meaning "no limit".
        juce::String limitLength (const juce::String& text, int maximumLength)
        {
            // "12.345" with maximumLength 4 gives "12.3"; zero or negative lengths return the text
            // unchanged.
            if (maximumLength > 0 && text.length () > maximumLength)
                return text.substring (0, maximumLength);

            return text;
        }

        juce::String fromAscii (const char* begin, const char* end)
        {
            return juce::String (begin, (size_t)(end - begin));
        }

        // printf's "%g" with six significant digits, independent of the process locale
        // (hosts are free to switch LC_NUMERIC to a decimal comma).
        struct PlainText
        {
            char buffer[64];
            char* end;

            explicit PlainText (double x) noexcept
            {
                // General format with precision 6 drops trailing zeros: 0.5 gives "0.5", 2.0 gives
                // "2", 0.0000001 gives "1e-07".
                end = std::to_chars (buffer, buffer + sizeof (buffer), x, std::chars_format::general, 6).ptr;
            }

            std::string_view view () const noexcept { return {buffer, (size_t)(end - buffer)}; }
            bool contains (std::string_view s) const noexcept { return view ().find (s) != std::string_view::npos; }
        };

        std::string_view trimTrailing (std::string_view s, char c) noexcept
        {
            while (!s.empty () && s.back () == c)
                s.remove_suffix (1);

            return s;
        }

        float toFiniteFloat (double x) noexcept
        {
            constexpr auto limit = (double)std::numeric_limits<float>::max ();
            // Keeps a typed number beyond float range from becoming an infinity when narrowed:
            // 1e300 becomes the largest float.
            return (float)juce::jlimit (-limit, limit, x);
        }

        juce::String numberToText (float value, float step, int maximumLength)
        {
            return limitLength (formatParameterValue ((double)value, (double)step), maximumLength);
        }

        float numberFromText (const juce::String& text)
        {
            return toFiniteFloat (parseLeadingNumber (text));
        }
    } // namespace

    //==============================================================================
    juce::String getUnitLabel (const juce::String& unit)
    {
        // "PercentOff" is looked up as "Percent" and gives "%"; a unit without an entry comes back
        // as given, its "Off" included.
        auto key = endsWithOff (unit) ? unit.dropLastCharacters (3) : unit;

        for (const auto& entry : unitLabels)
            if (key == entry.unit)
                return entry.label;

        return unit;
    }

    juce::String formatParameterValue (double value, double step)
    {
        static const juce::String zero ("0.0");

        const PlainText plain (value);
        auto s = plain.view ();

        // Magnitudes small enough to print with a negative exponent show as "0.0", whatever their
        // sign.
        if (plain.contains ("e-") || s == "0.")
            return zero;

        // Step 1 shows the six-digit text as is: 3 stays "3", 2.5 stays "2.5".
        if (step == 1.0)
            return fromAscii (plain.buffer, plain.end);

        // Room for the widest fixed-point double plus the decimals a step can ask for.
        char fixed[400];
        char* sEnd = plain.end;
        const char* sBegin = plain.buffer;
        bool appendZero = false;

        // Only a value with a fraction is rounded to the step's decimals; a whole value takes the
        // branch below and gets ".0" added later, so 2 with step 0.01 shows "2.0".
        if (value - std::trunc (value) != 0.0 && plain.contains ("."))
        {
            const PlainText stepText (step);
            const auto t = stepText.view ();
            // Decimals are counted in the step's own text: step 0.01 prints "0.01", giving 2; a
            // step printed without a point, such as 5, leaves the value's six-digit text in place.
            const auto point = t.rfind ('.');

            if (point != std::string_view::npos)
            {
                // Rounded rather than cut: a float snapped to -0.8 arrives as -0.79999995.
                const auto decimals = (int)(t.size () - point - 1);
                // Two bytes are held back so that the point added when decimals is 0 still fits.
                auto result =
                    std::to_chars (fixed, fixed + sizeof (fixed) - 2, value, std::chars_format::fixed, decimals);

                if (result.ec != std::errc ())
                    return fromAscii (plain.buffer, plain.end);

                if (decimals == 0)
                    *result.ptr++ = '.';

                // 0.5 with step 0.01 prints "0.50" and is trimmed to "0.5"; trimmed zeros can
                // leave a bare point, handled below.
                auto rounded = trimTrailing (trimTrailing ({fixed, (size_t)(result.ptr - fixed)}, '-'), '0');
                sBegin = fixed;
                sEnd = fixed + rounded.size ();
            }
        }
        else if (!plain.contains ("."))
        {
            appendZero = true;
        }

        // Any value at or below -64 gets this fixed text instead of a number, whatever the step.
        if (value <= -64.0)
            return juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e"));

        const std::string_view result (sBegin, (size_t)(sEnd - sBegin));

        // -0.001 with step 0.01 prints "-0.00", trims to "-0." and is shown as "0.0" rather than a
        // signed zero.
        if (result == "-0.")
            return zero;

        // Rounding can land on a whole number ("2.96" -> "3."); show it like any whole value.
        if (!result.empty () && result.back () == '.')
            return fromAscii (sBegin, sEnd) + "0";

        if (appendZero)
            return fromAscii (sBegin, sEnd) + ".0";

        return fromAscii (sBegin, sEnd);
    }

    juce::String noteValueToText (float value)
    {
        // NaN fails the test and shows "N/A"; 14.7 truncates to index 13, "1/4".
        if (!(value >= 1.0f && value < (float)(numNoteValues + 1)))
            return noteValueString (numNoteValues);

        return noteValueString ((int)value - 1);
    }

    float noteValueFromText (const juce::String& text)
    {
        // equalsIgnoreCase upper-cases character by character, which is what matching the
        // upper-cased text against these digit-and-capital texts needs, without a copy.
        for (int i = 0; i < numNoteValues; ++i)
            if (text.equalsIgnoreCase (noteValueTexts[i]))
                return (float)(i + 1);

        // Texts matching none of the 22 entries give -1, outside the 1..22 range.
        return -1.0f;
    }

    juce::String midiNoteToText (float value, int maximumLength)
    {
        // Values outside (-1, 128), NaN included, give an empty text; -0.5 truncates to note 0.
        if (!(value > -1.0f && value < 128.0f))
            return {};

        const auto note = (int)value;
        // 60 gives "C3", 0 gives "C-2", 127 gives "G8"; the longest, such as "C#-2", fits the
        // 8-byte buffer.
        const auto octave = note / 12 - 2;

        char buffer[8];
        char* p = buffer;

        for (auto* c = sharpNames[note % 12]; *c != 0; ++c)
            *p++ = *c;

        p = std::to_chars (p, buffer + sizeof (buffer), octave).ptr;

        return limitLength (fromAscii (buffer, p), maximumLength);
    }

    float midiNoteFromText (const juce::String& text)
    {
        // The octave is read from the last character, or the last two when the text holds a minus,
        // which covers the octaves -2..9.
        const auto octaveText = text.getLastCharacters (text.containsChar ('-') ? 2 : 1);

        int octave = 0;
        {
            auto p = octaveText.getCharPointer ();
            const auto negative = *p == '-';

            if (*p == '-' || *p == '+')
                ++p;

            while (p.isDigit ())
                octave = octave * 10 + (int)(p.getAndAdvance () - '0');

            if (negative)
                octave = -octave;
        }

        // The octave is written back as text to find where the note name ends: "C#-2" reads octave
        // -2, so the name is "C#".
        char octaveDigits[8];
        *std::to_chars (octaveDigits, octaveDigits + sizeof (octaveDigits) - 1, octave).ptr = 0;

        const auto noteName = text.upToFirstOccurrenceOf (octaveDigits, false, false);

        int pitchClass = -1;

        for (int i = 0; i < (int)std::size (noteNames); ++i)
        {
            if (noteName == noteNames[i])
            {
                pitchClass = i % 12;
                break;
            }
        }

        // "C3" gives 0 + 12 * 3 + 24 = 60, undoing midiNoteToText; pitchClass stays -1 when no row
        // matches.
        return (float)(pitchClass + 12 * octave + 24);
    }

    double parseLeadingNumber (const juce::String& text) noexcept
    {
        // JUCE's reader also takes "nan" and "inf"; those are not numbers a user means.
        auto p = text.getCharPointer ().findEndOfWhitespace ();

        if (*p == '-' || *p == '+')
            ++p;

        // A sign may precede a digit or a point followed by a digit: " -.5dB" passes, while "inf",
        // "nan" or "dB" give 0.
        const auto startsWithNumber = p.isDigit () || (*p == '.' && (p + 1).isDigit ());

        if (!startsWithNumber)
            return 0.0;

        // Reads the number at the start of the whole text, so trailing unit letters are ignored: "
        // -.5dB" gives -0.5.
        const auto x = text.getDoubleValue ();

        if (std::isnan (x))
            return 0.0;

        constexpr auto limit = std::numeric_limits<double>::max ();
        // An overflowing text such as "1e999" is clamped to the largest finite double, keeping its
        // sign.
        return juce::jlimit (-limit, limit, x);
    }

    //==============================================================================
    FloatTexts textsForUnit (const juce::String& unit, float step, float minimum)
    {
        // These note-value converters ignore maximumLength.
        if (unit == "Notes")
            return {[] (float value, int) { return noteValueToText (value); },
                    [] (const juce::String& text) { return noteValueFromText (text); }};

        if (unit == "Midipitch")
            return {[] (float value, int maximumLength) { return midiNoteToText (value, maximumLength); },
                    [] (const juce::String& text) { return midiNoteFromText (text); }};

        // Only a value exactly equal to minimum shows "Off", and only the exact text "Off" maps
        // back to minimum; step and minimum are captured by copy.
        if (endsWithOff (unit))
            return {[step, minimum] (float value, int maximumLength)
                    { return value == minimum ? offText () : numberToText (value, step, maximumLength); },
                    [minimum] (const juce::String& text) { return text == "Off" ? minimum : numberFromText (text); }};

        return {[step] (float value, int maximumLength) { return numberToText (value, step, maximumLength); },
                [] (const juce::String& text) { return numberFromText (text); }};
    }

    BoolTexts stateTexts (const juce::String& unit)
    {
        const auto label = getUnitLabel (unit);
        // "Off | On" splits into off "Off" and on "On".
        const auto off = label.upToFirstOccurrenceOf (stateSeparator, false, false);
        const auto on = label.fromFirstOccurrenceOf (stateSeparator, false, false);

        // Only the exact on text reads back as true, letter case included; any other text gives
        // false.
        return {[off, on] (bool state, int) { return state ? on : off; },
                [on] (const juce::String& text) { return text == on; }};
    }
} // namespace GenValueTexts
