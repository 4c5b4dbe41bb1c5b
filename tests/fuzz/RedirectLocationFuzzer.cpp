// libFuzzer target: every input is the Location header of a redirect from the notification service, as the
// network code hands it over (one byte, one character, up to the first zero). Reading must not crash or hang, and
// an address that comes back must meet the service address rule (https, or http to this machine).

#include "notifications/model/Config.h"
#include "notifications/model/HttpHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;

    const juce::String location (reinterpret_cast<const char*> (data), size);

    for (const auto* from : { "https://service.example/api/listNotifications?startTime=1", "http://127.0.0.1:8765/a/b" })
    {
        const auto target = HttpHelper::redirectTarget (juce::URL (from), location);

        if (! target.isEmpty() && ! ZelkAudio::PluginNotifications::Config::isAcceptableServiceUrl (target))
        {
            std::fprintf (stderr, "redirect location fuzzer: %s was accepted\n", target.toString (true).toRawUTF8());
            std::abort();
        }
    }

    return 0;
}
