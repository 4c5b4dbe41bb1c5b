#pragma once

#include <cstddef>

namespace ZelkAudio
{
    /** True when the bytes are UTF-8 as RFC 3629 has it and hold no zero byte: no overlong form, no surrogate
        (ED A0..BF), nothing above U+10FFFF, no lead byte C0, C1 or F5..FF, no cut sequence and no continuation byte
        without its lead. Only such bytes may become a juce::String: JUCE decodes a broken sequence as U+0000, sizes
        its buffer by that and then copies the raw bytes past it, and it reads an overlong form as another
        character, so two different names would become one. Plain C++ without JUCE, for any thread. */
    bool isStrictUtf8 (const void* bytes, std::size_t size) noexcept;
}
