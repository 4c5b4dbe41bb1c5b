// Which configurations may build a notification client, and which service addresses may be asked at all.

#include "NotificationTestSupport.h"

using namespace NotificationTestSupport;

// Each case starts from one valid config and changes a single field, so a failing case points at
// that field alone; a bubble scale of 0 is the one change here that keeps the config valid.
TEST (NotificationConfig, ValidOnlyWithEveryFieldSetAndAnAcceptableAddress)
{
    TemporaryFolder temp;
    // The https address given here meets the address rule on its own, so in the cases below only
    // the changed field decides validity.
    const auto good = makeConfig (temp.folder, "https://service.example/api");
    EXPECT_TRUE (good.isValid());

    struct Case { const char* name; std::function<void (Config&)> change; bool valid; };
    const Case cases[] = {
        { "empty product id", [] (Config& c) { c.productId = {}; }, false },
        { "empty company", [] (Config& c) { c.companyName = {}; }, false },
        { "aspect ratio 0", [] (Config& c) { c.panelAspectRatio = 0.0f; }, false },
        { "negative aspect ratio", [] (Config& c) { c.panelAspectRatio = -1.0f; }, false },
        { "no folder", [] (Config& c) { c.dataFolder = juce::File(); }, false },
        { "no address", [] (Config& c) { c.serviceUrl = juce::URL(); }, false },
        { "bubble scale 0 is fine", [] (Config& c) { c.bubbleScale = 0.0f; }, true },
    };

    for (auto& c : cases)
    {
        // A fresh copy per case, so one case's change never carries over into the next.
        auto config = good;
        c.change (config);
        EXPECT_EQ (config.isValid(), c.valid) << c.name;
    }
}

// Checks only the address rule: https with a host and no user part passes, and http passes only
// for localhost, a 127.x.x.x address or [::1]. A lookalike host, a user part, other schemes, an
// empty host, a space or quote in the path, and an empty string are all refused.
TEST (NotificationConfig, OnlyHttpsOrHttpToThisMachineIsAsked)
{
    struct Case { const char* url; bool acceptable; };
    const Case cases[] = {
        { "https://service.example", true },
        { "https://service.example:8443/api/v1", true },
        { "HTTPS://service.example/x", true },
        { "http://127.0.0.1:8765", true },
        { "http://127.1.2.3/api", true },
        { "http://localhost:80/", true },
        { "http://[::1]:8080/", true },
        { "http://service.example/api", false },
        { "http://127.0.0.1.example.com/", false },
        { "http://127.0.0.1@service.example/", false },
        { "https://user@service.example/", false },
        { "http://128.0.0.1/", false },
        { "ftp://127.0.0.1/", false },
        { "file:///etc/passwd", false },
        { "https://", false },
        { "https://service.example/a b", false },
        { "https://service.example/\"", false },
        { "", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (Config::isAcceptableServiceUrl (juce::URL (c.url)), c.acceptable) << c.url;
}

TEST (NotificationConfig, TheBuiltInAddressIsEmptyOrAcceptable)
{
    // An empty built-in address is allowed; any other must pass the same rule as a configured one.
    const auto url = Config::builtInServiceUrl();
    EXPECT_TRUE (url.isEmpty() || Config::isAcceptableServiceUrl (url));
}
