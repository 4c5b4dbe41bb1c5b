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

        // A text value that holds no text: its size (the marker and the terminating zero), the marker, the zero.
        constexpr std::uint8_t emptyText[] = { 1, 2, markerString, 0 };

        class Checker
        {
        public:
            // With a copy to make, text that is not UTF-8 is dropped from the copy; without one, it refuses the
            // stream.
            Checker (const std::uint8_t* bytes, std::size_t size, Limits limitsToUse,
                     std::vector<std::uint8_t>* readableCopy = nullptr) noexcept
                : position (bytes), end (bytes + size), limits (limitsToUse), copy (readableCopy)
            {
            }

            Verdict root()
            {
                if (position == end || *position == 0)
                    return Verdict::empty;

                bool named = true;
                const auto verdict = tree (1, named);
                return verdict == Verdict::ok && ! named ? Verdict::badName : verdict;
            }

        private:
            std::size_t bytesLeft() const noexcept { return (std::size_t) (end - position); }

            std::size_t copiedSize() const noexcept { return copy != nullptr ? copy->size() : 0; }

            // Appends the bytes read since start to the copy.
            void copyFrom (const std::uint8_t* start)
            {
                if (copy != nullptr)
                    copy->insert (copy->end(), start, position);
            }

            void dropCopiedAfter (std::size_t size)
            {
                if (copy != nullptr)
                    copy->resize (size);
            }

            // Rewrites a count already in the copy, in as many bytes as it had: leaving entries out only ever
            // lowers a count, so the new one fits.
            void rewriteCount (std::size_t offset, std::size_t value) noexcept
            {
                if (copy == nullptr)
                    return;

                auto& bytes = *copy;
                const std::size_t numBytes = bytes[offset] & 0x7fu;

                for (std::size_t k = 0; k < numBytes; ++k)
                    bytes[offset + 1 + k] = (std::uint8_t) (value >> (8 * k));
            }

            Verdict countItems (std::size_t count) noexcept
            {
                if (count > limits.maxItems - items)
                    return Verdict::tooManyItems;

                items += count;
                return Verdict::ok;
            }

            // A zero-terminated name that must not be empty. isText tells whether it is UTF-8; without a copy to
            // make, a name that is not refuses the stream.
            Verdict name (std::string_view& result, bool& isText)
            {
                const auto* terminator = static_cast<const std::uint8_t*> (std::memchr (position, 0, bytesLeft()));

                if (terminator == nullptr)
                    return Verdict::truncated;

                const auto length = (std::size_t) (terminator - position);

                if (length == 0)
                    return Verdict::badName;

                isText = ZelkAudio::isStrictUtf8 (position, length);

                if (! isText && copy == nullptr)
                    return Verdict::badName;

                result = std::string_view (reinterpret_cast<const char*> (position), length);

                const auto* start = position;
                position = terminator + 1;
                copyFrom (start);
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

            // A count, copied as it stands; countAt receives where the copy holds it.
            Verdict copiedCount (std::size_t& result, std::size_t& countAt)
            {
                countAt = copiedSize();
                const auto* start = position;

                if (auto v = count (result); v != Verdict::ok) return v;

                copyFrom (start);
                return Verdict::ok;
            }

            // named tells whether the tree's type is UTF-8; the caller leaves out a tree that is not.
            Verdict tree (int depth, bool& named)
            {
                if (depth > limits.maxDepth)
                    return Verdict::tooDeep;

                std::string_view typeName;
                if (auto v = countItems (1); v != Verdict::ok) return v;
                if (auto v = name (typeName, named); v != Verdict::ok) return v;

                std::size_t numProperties = 0, propertiesCountAt = 0;
                if (auto v = copiedCount (numProperties, propertiesCountAt); v != Verdict::ok) return v;
                if (auto v = countItems (numProperties); v != Verdict::ok) return v;

                // JUCE's writer gives every property of a node its own name. Its reader compares the values of a
                // name given twice, and that comparison is undefined for two empty binary values.
                propertyNames.clear();

                for (std::size_t i = 0; i < numProperties; ++i)
                {
                    const auto propertyAt = copiedSize();
                    std::string_view propertyName;
                    bool isText = true;
                    if (auto v = name (propertyName, isText); v != Verdict::ok) return v;
                    if (auto v = value (depth + 1); v != Verdict::ok) return v;

                    if (isText)
                        propertyNames.push_back (propertyName);
                    else
                        dropCopiedAfter (propertyAt);
                }

                if (propertyNames.size() != numProperties)
                    rewriteCount (propertiesCountAt, propertyNames.size());

                std::sort (propertyNames.begin(), propertyNames.end());

                if (std::adjacent_find (propertyNames.begin(), propertyNames.end()) != propertyNames.end())
                    return Verdict::badName;

                std::size_t numChildren = 0, childrenCountAt = 0;
                if (auto v = copiedCount (numChildren, childrenCountAt); v != Verdict::ok) return v;

                // Checked here as well as per child, so that a huge count is refused before any child is walked.
                if (numChildren > limits.maxItems - items)
                    return Verdict::tooManyItems;

                std::size_t childrenKept = 0;

                // An empty child type is refused by name(): JUCE's reader would stop there and keep a partial tree.
                for (std::size_t i = 0; i < numChildren; ++i)
                {
                    const auto childAt = copiedSize();
                    bool childNamed = true;
                    if (auto v = tree (depth + 1, childNamed); v != Verdict::ok) return v;

                    if (childNamed)
                        ++childrenKept;
                    else
                        dropCopiedAfter (childAt);
                }

                if (childrenKept != numChildren)
                    rewriteCount (childrenCountAt, childrenKept);

                return Verdict::ok;
            }

            Verdict value (int depth)
            {
                if (depth > limits.maxDepth)
                    return Verdict::tooDeep;

                const auto valueAt = copiedSize();
                const auto* start = position;

                std::size_t numBytes = 0;
                if (auto v = count (numBytes); v != Verdict::ok) return v;

                if (numBytes == 0)
                {
                    copyFrom (start);
                    return Verdict::ok;  // a void value
                }

                const auto* markerAt = position;
                const auto marker = *position++;
                const auto payload = numBytes - 1;

                auto fixedSize = [&] (std::size_t expected)
                {
                    if (payload != expected)
                        return Verdict::badValue;

                    position += payload;
                    copyFrom (start);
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
                        const bool isText = ZelkAudio::isStrictUtf8 (position, length);

                        if (! isText && copy == nullptr)
                            return Verdict::badName;

                        position += payload;

                        if (isText)
                            copyFrom (start);
                        else
                            copy->insert (copy->end(), std::begin (emptyText), std::end (emptyText));

                        return Verdict::ok;
                    }

                    case markerArray:
                    {
                        const auto* arrayEnd = position + payload;

                        std::size_t numElements = 0;
                        if (auto v = count (numElements); v != Verdict::ok) return v;
                        if (auto v = countItems (numElements); v != Verdict::ok) return v;

                        copyFrom (start);

                        for (std::size_t i = 0; i < numElements; ++i)
                            if (auto v = value (depth + 1); v != Verdict::ok) return v;

                        // JUCE's reader ignores the stated size of an array; a mismatch means the data was not
                        // written by JUCE's writer.
                        if (position != arrayEnd)
                            return Verdict::badValue;

                        // A text left out of an element has made the copied array smaller.
                        const auto sizeBytes = (std::size_t) (markerAt - start);
                        rewriteCount (valueAt, copiedSize() - valueAt - sizeBytes);
                        return Verdict::ok;
                    }

                    case markerBinary:
                    default:
                        // Binary data, an undefined value or a kind this reader skips.
                        position += payload;
                        copyFrom (start);
                        return Verdict::ok;
                }
            }

            const std::uint8_t* position;
            const std::uint8_t* const end;
            const Limits limits;
            std::vector<std::uint8_t>* const copy;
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

    Verdict readableCopy (const void* data, std::size_t size, std::vector<std::uint8_t>& readable, Limits limits) noexcept
    {
        readable.clear();

        if (data == nullptr || size == 0)
            return Verdict::empty;

        if (size > limits.maxBytes)
            return Verdict::tooLarge;

        try
        {
            readable.reserve (size);
            const auto verdict = Checker (static_cast<const std::uint8_t*> (data), size, limits, &readable).root();

            if (verdict != Verdict::ok)
                readable.clear();

            return verdict;
        }
        catch (const std::bad_alloc&)
        {
            // Without room for the copy or the list of a node's property names, nothing is read.
            readable.clear();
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
