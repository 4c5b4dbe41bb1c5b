#include "NoteValueTranslator.h"

#include "engine/bridge/GenValueTexts.h"

#include <cmath>
#include <iterator>

namespace ZelkAudio
{
    namespace
    {
        // Index 1 to 22, the order of the host parameters' note values.
        constexpr const auto& noteTexts = GenValueTexts::noteValueTexts;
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
