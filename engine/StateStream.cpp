#include "StateStream.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace StateStream
{
    namespace
    {
        // The value kinds of JUCE's var stream encoding.
        enum Marker : std::uint8_t
        {
            markerInt = 1,
            markerBoolTrue = 2,
            markerBoolFalse = 3,
            markerDouble = 4,
            markerString = 5,
            markerInt64 = 6,
            markerArray = 7,
            markerBinary = 8
        };

        class Checker
        {
        public:
            Checker (const std::uint8_t* bytes, std::size_t size, Limits limitsToUse) noexcept
                : position (bytes), end (bytes + size), limits (limitsToUse)
            {
            }

            Verdict root()
            {
                if (position == end || *position == 0)
                    return Verdict::empty;

                return tree (1);
            }

        private:
            std::size_t bytesLeft() const noexcept { return (std::size_t) (end - position); }

            Verdict countItems (std::size_t count) noexcept
            {
                if (count > limits.maxItems - items)
                    return Verdict::tooManyItems;

                items += count;
                return Verdict::ok;
            }

            // A zero-terminated UTF-8 name that must not be empty.
            Verdict name (std::string_view* result = nullptr) noexcept
            {
                const auto* terminator = static_cast<const std::uint8_t*> (std::memchr (position, 0, bytesLeft()));

                if (terminator == nullptr)
                    return Verdict::truncated;

                const auto length = (std::size_t) (terminator - position);

                if (length == 0 || ! ZelkAudio::isStrictUtf8 (position, length))
                    return Verdict::badName;

                if (result != nullptr)
                    *result = std::string_view (reinterpret_cast<const char*> (position), length);

                position = terminator + 1;
                return Verdict::ok;
            }

            // JUCE's compressed integer: a byte holding the sign and the number of little-endian bytes that follow.
            // Every count and size in the stream is non-negative, so a negative one marks corrupt data.
            Verdict count (std::size_t& result) noexcept
            {
                if (position == end)
                    return Verdict::truncated;

                const auto sizeByte = *position++;

                if (sizeByte == 0)
                {
                    result = 0;
                    return Verdict::ok;
                }

                const std::size_t numBytes = sizeByte & 0x7fu;

                if (numBytes > 4 || (sizeByte & 0x80u) != 0)
                    return Verdict::badCount;

                if (numBytes > bytesLeft())
                    return Verdict::truncated;

                std::uint32_t value = 0;

                for (std::size_t k = 0; k < numBytes; ++k)
                    value |= (std::uint32_t) position[k] << (8 * k);

                position += numBytes;

                if (value > 0x7fffffffu)
                    return Verdict::badCount;

                // Every counted entry takes at least one byte, so no honest count exceeds the bytes that are left.
                if (value > bytesLeft())
                    return Verdict::badCount;

                result = value;
                return Verdict::ok;
            }

            Verdict tree (int depth)
            {
                if (depth > limits.maxDepth)
                    return Verdict::tooDeep;

                if (auto v = countItems (1); v != Verdict::ok) return v;
                if (auto v = name(); v != Verdict::ok) return v;

                std::size_t numProperties = 0;
                if (auto v = count (numProperties); v != Verdict::ok) return v;
                if (auto v = countItems (numProperties); v != Verdict::ok) return v;

                // JUCE's writer gives every property of a node its own name. Its reader compares the values of a
                // name given twice, and that comparison is undefined for two empty binary values.
                propertyNames.clear();

                for (std::size_t i = 0; i < numProperties; ++i)
                {
                    std::string_view propertyName;
                    if (auto v = name (&propertyName); v != Verdict::ok) return v;
                    if (auto v = value (depth + 1); v != Verdict::ok) return v;
                    propertyNames.push_back (propertyName);
                }

                std::sort (propertyNames.begin(), propertyNames.end());

                if (std::adjacent_find (propertyNames.begin(), propertyNames.end()) != propertyNames.end())
                    return Verdict::badName;

                std::size_t numChildren = 0;
                if (auto v = count (numChildren); v != Verdict::ok) return v;

                // Checked here as well as per child, so that a huge count is refused before any child is walked.
                if (numChildren > limits.maxItems - items)
                    return Verdict::tooManyItems;

                // An empty child type is refused by name(): JUCE's reader would stop there and keep a partial tree.
                for (std::size_t i = 0; i < numChildren; ++i)
                    if (auto v = tree (depth + 1); v != Verdict::ok) return v;

                return Verdict::ok;
            }

            Verdict value (int depth) noexcept
            {
                if (depth > limits.maxDepth)
                    return Verdict::tooDeep;

                std::size_t numBytes = 0;
                if (auto v = count (numBytes); v != Verdict::ok) return v;

                if (numBytes == 0)
                    return Verdict::ok;  // a void value

                const auto marker = *position++;
                const auto payload = numBytes - 1;

                auto fixedSize = [&] (std::size_t expected)
                {
                    if (payload != expected)
                        return Verdict::badValue;

                    position += payload;
                    return Verdict::ok;
                };

                switch (marker)
                {
                    case markerInt:       return fixedSize (4);
                    case markerInt64:     return fixedSize (8);
                    case markerDouble:    return fixedSize (8);
                    case markerBoolTrue:  return fixedSize (0);
                    case markerBoolFalse: return fixedSize (0);

                    case markerString:
                    {
                        const auto* terminator = static_cast<const std::uint8_t*> (std::memchr (position, 0, payload));
                        const auto length = terminator != nullptr ? (std::size_t) (terminator - position) : payload;

                        if (! ZelkAudio::isStrictUtf8 (position, length))
                            return Verdict::badName;

                        position += payload;
                        return Verdict::ok;
                    }

                    case markerArray:
                    {
                        const auto* arrayEnd = position + payload;

                        std::size_t numElements = 0;
                        if (auto v = count (numElements); v != Verdict::ok) return v;
                        if (auto v = countItems (numElements); v != Verdict::ok) return v;

                        for (std::size_t i = 0; i < numElements; ++i)
                            if (auto v = value (depth + 1); v != Verdict::ok) return v;

                        // JUCE's reader ignores the stated size of an array; a mismatch means the data was not
                        // written by JUCE's writer.
                        return position == arrayEnd ? Verdict::ok : Verdict::badValue;
                    }

                    case markerBinary:
                    default:
                        // Binary data, an undefined value or a kind this reader skips.
                        position += payload;
                        return Verdict::ok;
                }
            }

            const std::uint8_t* position;
            const std::uint8_t* const end;
            const Limits limits;
            std::size_t items = 0;
            std::vector<std::string_view> propertyNames;  // reused by every node; holds at most maxItems names
        };
    }

    Verdict check (const void* data, std::size_t size, Limits limits) noexcept
    {
        if (data == nullptr || size == 0)
            return Verdict::empty;

        if (size > limits.maxBytes)
            return Verdict::tooLarge;

        try
        {
            return Checker (static_cast<const std::uint8_t*> (data), size, limits).root();
        }
        catch (const std::bad_alloc&)
        {
            // Only the list of a node's property names is allocated; without room for it, nothing is read.
            return Verdict::tooManyItems;
        }
    }

    const char* describe (Verdict verdict) noexcept
    {
        switch (verdict)
        {
            case Verdict::ok:           return "ok";
            case Verdict::empty:        return "empty";
            case Verdict::tooLarge:     return "too large";
            case Verdict::truncated:    return "truncated";
            case Verdict::badCount:     return "bad count";
            case Verdict::badName:      return "bad name";
            case Verdict::badValue:     return "bad value";
            case Verdict::tooDeep:      return "too deep";
            case Verdict::tooManyItems: return "too many items";
        }

        return "unknown";
    }
}
