#pragma once

#include "SliderLabel.h"

namespace ZelkAudio
{
    /** Shows the note-value index 1 to 22 of a tempo-synced speed as its note text ("1/64T" to "4/1") and reads a
        typed note text back. The value labels of the sync speed sliders use it. */
    class SliderLabel::NoteValueTranslator : public SliderLabel::Translator
    {
    public:
        NoteValueTranslator() = default;

        /** The note text of the index (the value truncated toward zero), "N/A" outside 1 to 22. */
        juce::String valueToText (double value) const override;
        /** The index of the note text, ignoring letter case; -1 for anything else. */
        double textToValue (const juce::String& text) const override;
        juce::String getAllowedCharacters() const override;
        int getMaximumTextLength() const override;
        std::unique_ptr<Translator> clone() const override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteValueTranslator)
    };
} // namespace ZelkAudio
