// libFuzzer target: every input is a notification's picture as it arrives from the service, once as the decoded
// bytes and once as the "imageBase64" text itself. Reading must not crash, hang or take pixel memory beyond the
// decoders' cap; a picture that is returned has sides between 1 and the size a row keeps.

#include "notifications/model/NotificationPictures.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    void check (const juce::Image& picture)
    {
        using namespace ZelkAudio::PluginNotifications;

        if (picture.isNull())
            return;

        if (picture.getWidth() < 1 || picture.getHeight() < 1 || picture.getWidth() > maxShownPictureSide
            || picture.getHeight() > maxShownPictureSide)
        {
            std::fprintf (stderr, "notification picture fuzzer: a %d x %d picture was returned\n", picture.getWidth(),
                          picture.getHeight());
            std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace ZelkAudio::PluginNotifications;

    if (size > 1024 * 1024)
        return 0;

    check (decodeNotificationPicture (data, size));
    check (readNotificationPicture (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size)));
    return 0;
}
