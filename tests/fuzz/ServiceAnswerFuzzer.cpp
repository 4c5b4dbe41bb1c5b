// libFuzzer target: every input is the body of the service's answer, up to the request's 1 MiB cap. Reading it
// must not crash, hang or overflow the stack; every notification kept has a usable id and only the fields the views
// use and, written to the cache and read back, is the same record again (so an unchanged answer never rewrites the
// cache); and all that is kept fits one cache file the reader takes.

#include "notifications/model/CacheFile.h"
#include "platform/OutsideText.h"
#include "notifications/model/ServiceAnswer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "service answer fuzzer: %s\n", what);
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace ZelkAudio::PluginNotifications;

    if (size > 1024 * 1024)
        return 0;

    // The request hands over only valid UTF-8, as here.
    const auto text = ZelkAudio::OutsideText::textFromUtf8 (data, size);

    if (! text.has_value())
        return 0;

    const auto answer = ServiceAnswer::parse (*text);

    if (! answer.has_value())
        return 0;

    static const juce::StringArray keptNames { "id", "publicationTime", "title", "body", "url", "imageBase64" };
    juce::Array<juce::MemoryBlock> records;

    for (auto& n : *answer)
    {
        const auto id = n.get (notificationKeys[0]);

        if (id.isEmpty() || id.length() > ServiceAnswer::maxIdLength)
            fail ("a notification without a usable id was kept");

        for (auto& name : n.fields.getAllKeys())
            if (! keptNames.contains (name))
                fail ("a field no view uses was kept");

        const auto record = serialiseNotification (n);
        const auto back = decodeSyncRecord (record);

        if (! back.has_value() || back->get (notificationKeys[0]) != id)
            fail ("a notification's id changed through the cache");

        if (serialiseNotification (*back) != record)
            fail ("a notification's cache record changed when read back");

        records.add (record);
    }

    if ((juce::int64) joinRecords (records).getSize() > CacheFile::maxFileBytes)
        fail ("what was kept does not fit one cache file");

    return 0;
}
