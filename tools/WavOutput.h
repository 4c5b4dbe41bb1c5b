#pragma once

#include "CheckedFileWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace hush::render
{
    /** Writes audio as a WAV file (floating point at 32 and 64 bits) through a checked writer; false with the
        reason in error. JUCE's WAV writer fills in its header's sizes at the end, going back to the start; a pipe or a
        device cannot go back, so for those the finished header is worked out first, by writing the same audio
        nowhere, and sent ahead of the samples. */
    bool writeWav (CheckedFileWriter& output, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                   juce::String& error);
}
