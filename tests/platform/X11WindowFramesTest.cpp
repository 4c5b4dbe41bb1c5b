#include "platform/X11WindowFrames.h"

#include <gtest/gtest.h>

using ZelkAudio::X11WindowFrames;

TEST (X11WindowFrames, OpensOnlyADisplayTheEnvironmentNames)
{
    struct Case
    {
        const char* variable;
        std::optional<std::string> opened;
    };

    // Unset or empty names no display: display 0, the usual fallback, may be anybody's server.
    const Case cases[] = {
        { nullptr, std::nullopt },
        { "", std::nullopt },
        { ":1", ":1" },
        { "localhost:10.0", "localhost:10.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (X11WindowFrames::displayToOpen (c.variable), c.opened) << (c.variable != nullptr ? c.variable : "unset");
}
