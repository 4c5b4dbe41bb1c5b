/*
 * Walks the bytes one sequence at a time, checking each lead byte and then its continuation bytes,
 * and returns false at the first byte that breaks the rules; an empty buffer passes.
 */
#include "Utf8.h"

#include <cstdint>

namespace ZelkAudio
{
    bool isStrictUtf8 (const void* data, std::size_t size) noexcept
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        std::size_t i = 0;

        while (i < size)
        {
            const auto lead = bytes[i];

            if (lead < 0x80)
            {
                if (lead == 0)
                    return false;

                ++i;
                continue;
            }

            // The allowed range of the first continuation byte is what rules out overlong forms, surrogates and
            // code points above U+10FFFF (RFC 3629, section 4).
            std::size_t extra = 0;
            std::uint8_t low = 0x80, high = 0xbf;

            // A continuation byte (80..BF) met where a lead should be, and the leads C0, C1 and
            // F5..FF, all fall through to the else.
            if (lead >= 0xc2 && lead <= 0xdf)      extra = 1;
            else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }
            else if (lead >= 0xe1 && lead <= 0xec) extra = 2;
            else if (lead == 0xed)                 { extra = 2; high = 0x9f; }
            else if (lead >= 0xee && lead <= 0xef) extra = 2;
            else if (lead == 0xf0)                 { extra = 3; low = 0x90; }
            else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
            else if (lead == 0xf4)                 { extra = 3; high = 0x8f; }
            else
                return false;

            // Counts what is left after the lead rather than adding to i, so a sequence cut off at
            // the end is refused without reading past size.
            if (size - i - 1 < extra)
                return false;

            for (std::size_t k = 1; k <= extra; ++k)
            {
                const auto b = bytes[i + k];

                // E0 9F BF (an overlong U+07FF) fails here, because after E0 the first
                // continuation must be at least A0.
                if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xbf))
                    return false;
            }

            i += extra + 1;
        }

        return true;
    }
}
