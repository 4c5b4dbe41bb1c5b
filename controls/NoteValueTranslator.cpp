#include "NoteValueTranslator.h"

#include <cmath>
#include <iterator>

namespace ZelkAudio
{
    namespace
    {
        // Index 1 to 22, the order of the host parameters' note values.
        constexpr const char* noteTexts[] = {"1/64T", "1/64", "1/64D", "1/32T", "1/32", "1/32D", "1/16T", "1/16",
                                             "1/16D", "1/8T",  "1/8",  "1/8D",  "1/4T",  "1/4",  "1/4D",  "1/2T",
                                             "1/2",   "1/2D",  "1/1",  "2/1",   "3/1",   "4/1"};
        constexpr int numNoteTexts = (int) std::size (noteTexts);
    }

    juce::String SliderLabel::NoteValueTranslator::valueToText (double value) const
    {
        // Compared before truncation, so a huge or non-finite value cannot overflow the conversion to int.
        if (! (value >= 1.0 && value < numNoteTexts + 1.0))
            return "N/A";

        return noteTexts[(int) value - 1];
    }

    double SliderLabel::NoteValueTranslator::textToValue (const juce::String& text) const
    {
        const auto upper = text.toUpperCase();

        for (int i = 0; i < numNoteTexts; ++i)
            if (upper == noteTexts[i])
                return i + 1;

        return -1.0;
    }

    juce::String SliderLabel::NoteValueTranslator::getAllowedCharacters() const
    {
        return "123468TtDd/";
    }

    int SliderLabel::NoteValueTranslator::getMaximumTextLength() const
    {
        return 5;
    }

    std::unique_ptr<SliderLabel::Translator> SliderLabel::NoteValueTranslator::clone() const
    {
        return std::make_unique<NoteValueTranslator>();
    }
} // namespace ZelkAudio
