// One request against the service stand-in on 127.0.0.1: statuses, failures to connect or to receive the whole
// answer, the size cap, the deadline, and deleting a request while it runs.

#include "NotificationTestSupport.h"

#include "notifications/model/HttpHelper.h"

#include <memory>

using namespace NotificationTestSupport;

namespace
{
    // Records what the helper's callback delivered; fetch uses calls to check there was exactly
    // one delivery.
    struct Delivery
    {
        int calls = 0;
        bool ok = false;
        juce::String text;
        // Read from the helper passed to the callback, so it holds statusCode as it stood at
        // delivery, for example 408 for a refused port.
        int statusInCallback = 0;
    };

    // Passes false as the third argument, where PostSendsTheParametersInTheBody passes true. The
    // callback captures delivery by reference, so delivery must outlive the returned helper.
    std::unique_ptr<HttpHelper> request (const juce::URL& url, Delivery& delivery,
                                         int deadlineMs = HttpHelper::defaultDeadlineMs)
    {
        return std::make_unique<HttpHelper> (url, juce::String(), false,
                                             [&delivery] (bool ok, juce::String text, HttpHelper* source)
                                             {
                                                 ++delivery.calls;
                                                 delivery.ok = ok;
                                                 delivery.text = text;
                                                 delivery.statusInCallback = source->statusCode;
                                             },
                                             deadlineMs);
    }

    // Reads the list as key, value, key, value, so every call must pass an even count.
    juce::StringPairArray overrides (std::initializer_list<const char*> keysAndValues)
    {
        juce::StringPairArray pairs;
        for (auto it = keysAndValues.begin(); it != keysAndValues.end(); it += 2)
            pairs.set (*it, *(it + 1));
        return pairs;
    }

    /** One request to a running stand-in, with per-request misbehaviours, delivered through the message loop. */
    Delivery fetch (const StandInService& service, const juce::StringPairArray& misbehaviour = {},
                    int deadlineMs = HttpHelper::defaultDeadlineMs)
    {
        EXPECT_TRUE (service.isRunning());

        Delivery delivery;
        auto helper = request (service.listUrl (misbehaviour), delivery, deadlineMs);
        // Waits up to 20 s for the first delivery, then runs the loop 20 ms more so that a second
        // delivery would show up in calls.
        EXPECT_TRUE (runUntil ([&] { return delivery.calls > 0; }, 20000));
        runFor (20);
        EXPECT_EQ (delivery.calls, 1);
        return delivery;
    }
}

// Statuses 200 to 299 are ok and 300 and above are not, yet the body is delivered either way.
TEST (HttpHelper, OkIsTheTwoHundredClassAndTheBodyArrivesEitherWay)
{
    struct Case { int status; bool ok; };
    const Case cases[] = { { 200, true }, { 204, true }, { 299, true }, { 300, false }, { 404, false }, { 500, false } };

    TemporaryFolder temp;
    // Every case serves this same answer file; only the status override changes.
    StandInService service ({ "--answer", writeAnswerFile (temp, "[{\"id\":\"a\"}]").getFullPathName() });

    for (auto& c : cases)
    {
        const auto delivery = fetch (service, overrides ({ "status", juce::String (c.status).toRawUTF8() }));
        EXPECT_EQ (delivery.ok, c.ok) << c.status;
        EXPECT_EQ (delivery.statusInCallback, c.status);

        // 204 has no body by definition.
        if (c.status != 204)
            EXPECT_EQ (delivery.text, "[{\"id\":\"a\"}]") << c.status;
    }
}

TEST (HttpHelper, AnAnswerThatIsNotUtf8IsAFailure)
{
    TemporaryFolder temp;
    auto answer = temp.folder.getChildFile ("answer.json");
    // These bytes do not form valid UTF-8, so the delivered text is the helper's notTextText
    // rather than any part of the body.
    const auto bytes = bytesOf ({ '[', '"', 0xf0, 0x9f });
    answer.replaceWithData (bytes.getData(), bytes.getSize());

    StandInService service ({ "--answer", answer.getFullPathName() });
    const auto delivery = fetch (service);
    EXPECT_FALSE (delivery.ok);
    EXPECT_EQ (delivery.text, HttpHelper::notTextText);
}

TEST (HttpHelper, AByteOrderMarkIsNoPartOfTheText)
{
    TemporaryFolder temp;
    auto answer = temp.folder.getChildFile ("answer.json");
    // The three leading bytes are the byte order mark, so ok is true and the text is only "[]".
    const auto bytes = bytesOf ({ 0xef, 0xbb, 0xbf, '[', ']' });
    answer.replaceWithData (bytes.getData(), bytes.getSize());

    StandInService service ({ "--answer", answer.getFullPathName() });
    const auto delivery = fetch (service);
    EXPECT_TRUE (delivery.ok);
    EXPECT_EQ (delivery.text, "[]");
}

TEST (HttpHelper, ARefusedPortIsATimeOut)
{
    // A port that was free a moment ago: nothing listens there.
    int freePort = 0;
    {
        // Binding to port 0 lets the system pick a free port; the probe closes at the end of the
        // block, so a later connection there is refused.
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
        freePort = probe.getBoundPort();
    }

    Delivery delivery;
    auto helper = request (juce::URL ("http://127.0.0.1:" + juce::String (freePort) + "/listNotifications"), delivery);
    ASSERT_TRUE (runUntil ([&] { return delivery.calls > 0; }, 20000));
    EXPECT_FALSE (delivery.ok);
    EXPECT_EQ (delivery.text, "Request timed out");
    // A refused connection is reported as a time-out: the text "Request timed out" and status 408.
    EXPECT_EQ (delivery.statusInCallback, 408);
}

TEST (HttpHelper, FollowsFiveRedirectsButNotSix)
{
    StandInService service;
    // Five hops still end at the list answer; the sixth is reported as a time-out, not as a
    // refused redirect.
    const auto five = fetch (service, overrides ({ "redirects", "5" }));
    EXPECT_TRUE (five.ok);
    EXPECT_TRUE (five.text.contains ("welcome-1"));

    const auto six = fetch (service, overrides ({ "redirects", "6" }));
    EXPECT_FALSE (six.ok);
    EXPECT_EQ (six.text, "Request timed out");
}

TEST (HttpHelper, FollowsALocationSentAsTheFirstHeaderLine)
{
    StandInService service;

    for (auto* hops : { "1", "5" })
    {
        // The location-first override puts Location at the head of each redirect's headers, for
        // both a single hop and five.
        const auto delivery = fetch (service, overrides ({ "redirects", hops, "location-first", "1" }));
        EXPECT_TRUE (delivery.ok) << hops;
        EXPECT_TRUE (delivery.text.contains ("welcome-1")) << hops;
    }

    const auto seen = service.requests();
    ASSERT_FALSE (seen.isEmpty());
    // The last logged request went to /redirect/0, so the helper acted on that header through to
    // the final hop.
    EXPECT_EQ (seen.getLast()["path"].toString(), "/redirect/0");
}

TEST (HttpHelper, EveryRedirectMeetsTheAddressRule)
{
    // Something listening where a refused redirect points: it must never see a connection.
    juce::StreamingSocket bystander;
    // The bystander listens on its own local port, and every refused case points there;
    // waitUntilReady with a zero timeout returning 0 at the end shows that nothing connected to
    // it.
    ASSERT_TRUE (bystander.createListener (0, "127.0.0.1"));
    const auto bystanderPort = juce::String (bystander.getBoundPort());

    StandInService service;
    ASSERT_TRUE (service.isRunning());
    const auto authority = "127.0.0.1:" + juce::String (service.port);

    struct Case { juce::String location; const char* status; bool followed; };
    // Refused are other schemes, a host other than this machine, a user part and a relative
    // location with a space. Followed are relative paths, a query alone, dot segments with a
    // fragment, a scheme-relative address with the same authority, and http to localhost on the
    // service port.
    const Case cases[] = {
        { "ftp://127.0.0.1:" + bystanderPort + "/notifications", "302", false },
        { "ftps://127.0.0.1:" + bystanderPort + "/", "301", false },
        { "gopher://127.0.0.1:" + bystanderPort + "/", "302", false },
        { "file:///etc/hostname", "302", false },
        { "http://192.0.2.1:" + bystanderPort + "/listNotifications", "302", false },
        { "http://user@127.0.0.1:" + bystanderPort + "/", "302", false },
        { "/list Notifications", "302", false },
        { "/listNotifications", "302", true },
        { "listNotifications", "303", true },
        { "?page=2", "302", true },
        { "../../listNotifications?page=2#top", "301", true },
        { "./listNotifications#top", "302", true },
        { "//" + authority + "/listNotifications", "307", true },
        { "http://localhost:" + juce::String (service.port) + "/listNotifications", "308", true },
    };

    for (auto& c : cases)
    {
        const auto delivery = fetch (service, overrides ({ "redirect-to", c.location.toRawUTF8(), "redirect-status", c.status }),
                                     5000);
        EXPECT_EQ (delivery.ok, c.followed) << c.location;

        if (c.followed)
            EXPECT_TRUE (delivery.text.contains ("welcome-1")) << c.location;
        else
            EXPECT_EQ (delivery.text, HttpHelper::redirectRefusedText) << c.location;
    }

    EXPECT_EQ (bystander.waitUntilReady (true, 0), 0);
}

TEST (HttpHelper, AnAnswerCutShortIsAFailureNotASuccess)
{
    // Half the announced body, then silence until the deadline.
    StandInService service;
    // The 1500 ms deadline keeps the wait short; a body cut to half its announced length must be
    // reported as a time-out, never as ok with partial text.
    const auto stalled = fetch (service, overrides ({ "stall", "1" }), 1500);
    EXPECT_FALSE (stalled.ok);
    EXPECT_EQ (stalled.text, "Request timed out");
}

TEST (HttpHelper, ATrickleEndsAtTheDeadline)
{
    // One byte every 50 ms keeps curl's own low-speed check content; only the deadline ends it.
    StandInService service;
    const auto start = juce::Time::getMillisecondCounter();
    // At one byte per 50 ms, a 100000-byte answer would take about 5000 s, so only the 1500 ms
    // deadline can end it. The lower bound of 1400 ms allows for timer slack.
    const auto trickled = fetch (service, overrides ({ "trickle", "0.05", "huge", "100000" }), 1500);
    const auto took = juce::Time::getMillisecondCounter() - start;

    EXPECT_FALSE (trickled.ok);
    EXPECT_GE (took, 1400u);
    EXPECT_LT (took, 20000u);
}

TEST (HttpHelper, AnAnswerOverTheCapIsRefused)
{
    StandInService service;
    // One byte over maxAnswerBytes must fail with tooLargeText whether the length is announced or,
    // with no-length, only counted while reading; exactly maxAnswerBytes arrives whole.
    const auto overCap = juce::String (HttpHelper::maxAnswerBytes + 1);
    const auto announced = fetch (service, overrides ({ "huge", overCap.toRawUTF8() }));
    EXPECT_FALSE (announced.ok);
    EXPECT_EQ (announced.text, HttpHelper::tooLargeText);

    const auto unannounced = fetch (service, overrides ({ "huge", overCap.toRawUTF8(), "no-length", "1" }));
    EXPECT_FALSE (unannounced.ok);
    EXPECT_EQ (unannounced.text, HttpHelper::tooLargeText);

    const auto atTheCap = fetch (service, overrides ({ "huge", juce::String (HttpHelper::maxAnswerBytes).toRawUTF8() }));
    EXPECT_TRUE (atTheCap.ok);
    EXPECT_EQ (atTheCap.text.length(), HttpHelper::maxAnswerBytes);
}

TEST (HttpHelper, DeletingARequestMidAnswerReturnsPromptlyAndNeverCallsBack)
{
    StandInService service ({ "--trickle", "0.05", "--huge", "100000" });
    ASSERT_TRUE (service.isRunning());

    Delivery delivery;
    auto helper = request (service.listUrl(), delivery);

    // Let the answer start trickling in.
    runUntil ([&] { return service.requests().size() > 0; });
    // Gives the trickle time to deliver some bytes, so the helper is destroyed in the middle of a
    // read.
    juce::Thread::sleep (300);

    const auto start = juce::Time::getMillisecondCounter();
    // Destroying the helper must stop its thread within 2.5 s, even though the answer would
    // otherwise run for far longer.
    helper.reset();
    const auto took = juce::Time::getMillisecondCounter() - start;

    EXPECT_LT (took, 2500u);
    runFor (300);
    // Running the loop afterwards confirms that no callback was posted for the deleted helper.
    EXPECT_EQ (delivery.calls, 0);
}

TEST (HttpHelper, DeletingARequestBeforeItsResultRunsDropsTheResult)
{
    StandInService service;
    ASSERT_TRUE (service.isRunning());

    Delivery delivery;
    auto helper = request (service.listUrl(), delivery);

    // Wait for the thread to post its result without running the message loop, then delete the request.
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    // Polls without running the message loop, so the result is already posted but not yet
    // delivered; deleting the helper now must drop it.
    while (helper->isThreadRunning() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);

    ASSERT_FALSE (helper->isThreadRunning());
    // The status is already set on the helper before delivery, which shows that the request itself
    // succeeded.
    EXPECT_EQ (helper->statusCode, 200);
    helper.reset();

    runFor (200);
    EXPECT_EQ (delivery.calls, 0);
}

TEST (HttpHelper, PostSendsTheParametersInTheBody)
{
    StandInService service;
    ASSERT_TRUE (service.isRunning());

    Delivery delivery;
    auto helper = std::make_unique<HttpHelper> (service.listUrl().withParameter ("a", "1"), juce::String(), true,
                                                [&delivery] (bool ok, juce::String, HttpHelper*) { ++delivery.calls; delivery.ok = ok; });
    ASSERT_TRUE (runUntil ([&] { return delivery.calls > 0; }, 20000));

    const auto seen = service.requests();
    ASSERT_EQ (seen.size(), 1);
    EXPECT_EQ (seen[0]["method"].toString(), "POST");
    EXPECT_EQ (seen[0]["query"].toString(), "");
    EXPECT_GT ((int) seen[0]["bodyLength"], 0);
}
