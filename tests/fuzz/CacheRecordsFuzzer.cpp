// libFuzzer target: every input is a cache file ("sync" or "filter") as found on disk. Splitting it must stay
// inside the bytes, end, and give records that frame back into a prefix of the input; each record is then read
// both as a "filter" entry and as a "sync" notification, and each must survive being written back. Inputs run up
// to the reader's 4 MiB cap.

#include "notifications/model/CacheFile.h"
#include "notifications/model/LocalFilter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace ZelkAudio::PluginNotifications;

    // Larger files are never read.
    if ((juce::int64) size > CacheFile::maxFileBytes)
        return 0;

    const juce::MemoryBlock input (data, size);
    const auto records = splitRecords (input);
    const auto framed = joinRecords (records);

    if (framed.getSize() > size || (framed.getSize() > 0 && std::memcmp (framed.getData(), data, framed.getSize()) != 0))
    {
        std::fprintf (stderr, "cache records fuzzer: records do not frame back into the input\n");
        std::abort();
    }

    for (auto& record : records)
    {
        const auto entry = LocalFilter::decodeEntry (record);
        const auto again = LocalFilter::decodeEntry (LocalFilter::encodeEntry (entry));

        if (again.id != entry.id || again.bubbleShown != entry.bubbleShown || again.read != entry.read
            || again.dismissed != entry.dismissed)
        {
            std::fprintf (stderr, "cache records fuzzer: a filter entry does not survive writing it back\n");
            std::abort();
        }

        // A notification read from the cache is written back alike: a cache that changes whenever it is
        // rewritten would be rewritten at every opening.
        if (const auto notification = decodeSyncRecord (record))
        {
            const auto written = serialiseNotification (*notification);
            const auto again = decodeSyncRecord (written);

            if (! again.has_value() || serialiseNotification (*again) != written)
            {
                std::fprintf (stderr, "cache records fuzzer: a sync record does not survive writing it back\n");
                std::abort();
            }
        }
    }

    return 0;
}
