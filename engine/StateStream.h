#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** Checks bytes that claim to be a binary value-tree stream before JUCE's reader sees them.
    JUCE's reader trusts every count, recurses once per nesting level and reads past a truncated end as if the
    data were complete, so a few hostile bytes can keep it busy for minutes, exhaust memory or overflow the stack.
    This check walks the same format without building any tree: it accepts only a complete tree whose counts fit
    in the bytes that are left, whose nesting stays shallow and whose total number of entries stays small, so that
    reading an accepted stream costs time and memory in proportion to its size. It uses no JUCE code and holds no
    state, so any thread may call it (it allocates a little, so not the audio thread). */
namespace StateStream
{
    /** Why a stream was refused, or ok. */
    enum class Verdict
    {
        ok,
        empty,         // no bytes, or a root whose type name is empty
        tooLarge,      // more than maxBytes
        truncated,     // the data ends inside the tree
        badCount,      // a count or size that is negative, wrongly encoded or larger than the bytes left
        badName,       // an empty property name or child type, a property name given twice, or text that is not
                       // UTF-8 (where check() meets it, or in the root's type name)
        badValue,      // a value whose size does not match its kind
        tooDeep,       // trees or value arrays nested more than maxDepth levels
        tooManyItems   // more than maxItems nodes, properties and array elements in all
    };

    /** Bounds for a stream to be accepted. A session state is about 1 KB with three levels and fewer than a
        hundred items; these leave room for much larger presets while keeping the time to read one far below a
        second. */
    struct Limits
    {
        std::size_t maxBytes = 2 * 1024 * 1024;
        int maxDepth = 32;
        std::size_t maxItems = 4096;
    };

    /** Checks one tree at the start of data; bytes after the tree are allowed, as JUCE's reader ignores them, but
        count towards maxBytes. */
    Verdict check (const void* data, std::size_t size, Limits limits = {}) noexcept;

    /** Checks a stream as check() does, except that text which is not strict UTF-8 is dropped instead of refusing
        the whole stream: a state that is sound apart from one odd text (a hand-edited preset path, say) still
        gives back every other value. On ok, readable holds the tree as a stream for JUCE's reader, which must
        never see such text: a text value that is not UTF-8 becomes empty, and a property or child tree whose name
        is not UTF-8 is left out with all it holds. Only the root's own type name cannot be left out; a root so
        named is refused. The copy is never larger than the tree it was made from. On any other verdict,
        readable is empty. */
    Verdict readableCopy (const void* data, std::size_t size, std::vector<std::uint8_t>& readable,
                          Limits limits = {}) noexcept;

    /** A short English name of a verdict, for messages and test output. */
    const char* describe (Verdict verdict) noexcept;
}
