#include "notifications/model/HttpHelper.h"
#include "notifications/model/Config.h"
#include "notifications/model/SafeJson.h"
#include "notifications/model/UriReference.h"
#include "platform/OutsideText.h"

#include <cstring>

const juce::String HttpHelper::timedOutText { "Request timed out" };
const juce::String HttpHelper::tooLargeText { "Answer too large" };
const juce::String HttpHelper::notTextText { "Answer is not UTF-8 text" };
const juce::String HttpHelper::redirectRefusedText { "Redirect to an address not allowed" };

/** Cancels the request when its deadline passes: a transfer neither looks at threadShouldExit nor bounds a
    request whose server keeps sending a byte now and then, so only a cancel from another thread ends it. */
class HttpHelper::DeadlineWatch : public juce::Thread
{
public:
    DeadlineWatch (HttpHelper& ownerToWatch, int deadline)
        : juce::Thread ("HttpPostHelperDeadline"), owner (ownerToWatch), deadlineMs (deadline)
    {
    }

    ~DeadlineWatch() override
    {
        finished.signal();
        stopThread (stopWaitMs);
    }

    void run() override
    {
        if (! finished.wait (deadlineMs))
            owner.cancelTransfer();
    }

    juce::WaitableEvent finished { true };

private:
    HttpHelper& owner;
    const int deadlineMs;
};

HttpHelper::HttpHelper (const juce::URL& url, const juce::String& headers, bool post, TextCallback callback,
                        int deadline)
    : juce::Thread ("HttpPostHelper"),
      extraHeaders (headers),
      requestUrl (url),
      onText (std::move (callback)),
      usePost (post),
      deadlineMs (juce::jmax (1, deadline)),
      selfReference (this)
{
    deadlineWatch = std::make_unique<DeadlineWatch> (*this, deadlineMs);
    deadlineWatch->startThread (juce::Thread::Priority::low);
    startThread (juce::Thread::Priority::normal);
}

HttpHelper::~HttpHelper()
{
    // The transfer is cancelled from here because it does not look at threadShouldExit; a cancelled request
    // winds down within milliseconds, so the host never waits long for a closing editor.
    signalThreadShouldExit();
    cancelTransfer();
    stopThread (stopWaitMs);
    deadlineWatch.reset();
    masterReference.clear();
}

void HttpHelper::cancelTransfer()
{
    const juce::ScopedLock lock (transferLock);
    cancelled = true;

    if (activeTransfer != nullptr)
        activeTransfer->cancel();
}

void HttpHelper::run()
{
    const auto answer = performRequest();
    deadlineWatch->finished.signal();

    if (threadShouldExit())
        return;

    deliver (answer);
}

namespace
{
    bool isRedirect (int status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    bool isPrintableAscii (const char* text, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            if ((unsigned char) text[i] <= 0x20 || (unsigned char) text[i] >= 0x7f)
                return false;

        return true;
    }

    /** The Location header of an answer as text; empty when there is none or its bytes are not a plain printable
        ASCII address (they reach us unchecked, and only such bytes may become a juce::String). */
    juce::String locationOf (const std::vector<std::string>& headerLines)
    {
        const auto value = HttpTransfer::headerValue (headerLines, "Location");

        if (value.size() > 8192 || ! isPrintableAscii (value.data(), value.size()))
            return {};

        return juce::String (value.c_str());
    }
}

juce::URL HttpHelper::redirectTarget (const juce::URL& from, const juce::String& location)
{
    const auto* raw = location.toRawUTF8();
    const auto length = std::strlen (raw);

    if (length == 0 || length > 8192 || ! isPrintableAscii (raw, length))
        return {};

    auto resolved = ZelkAudio::PluginNotifications::UriReference::parse (
        ZelkAudio::PluginNotifications::UriReference::resolve (from.toString (true).toStdString(), raw));

    // A fragment is never sent; JUCE would take it for part of the last parameter's value.
    resolved.fragment.reset();

    const juce::URL target (juce::String (resolved.toString().c_str()));
    return ZelkAudio::PluginNotifications::Config::isAcceptableServiceUrl (target) ? target : juce::URL();
}

std::unique_ptr<HttpTransfer> HttpHelper::open (const juce::URL& url, bool post)
{
    auto transfer = std::make_unique<HttpTransfer> (url, post, extraHeaders, connectionTimeoutMs, (size_t) maxAnswerBytes);

    const juce::ScopedLock lock (transferLock);

    if (cancelled)
        return {};

    activeTransfer = transfer.get();
    return transfer;
}

void HttpHelper::close (std::unique_ptr<HttpTransfer>& transfer)
{
    {
        // The transfer must not be cancelled from another thread once it is gone.
        const juce::ScopedLock lock (transferLock);
        activeTransfer = nullptr;
    }

    transfer.reset();
}

HttpHelper::Answer HttpHelper::performRequest()
{
    const Answer failed { false, timedOutText, 408 };

    // Redirects are followed here, not by the network library, so that every address the request goes to meets
    // the rule the configured one met: https, or http to this machine.
    auto url = requestUrl;
    bool post = usePost;
    HttpTransfer::Result result;

    for (int hop = 0;; ++hop)
    {
        if (hop == 0 && ! ZelkAudio::PluginNotifications::Config::isAcceptableServiceUrl (url))
            return { false, redirectRefusedText, -1 };

        auto transfer = open (url, post);

        if (transfer == nullptr)
            return failed;

        result = transfer->perform();
        close (transfer);

        // A stall, a cut connection, a deadline or a closing owner: what arrived is not the answer.
        if (threadShouldExit() || result.outcome == HttpTransfer::Outcome::cancelled)
            return failed;

        if (result.outcome == HttpTransfer::Outcome::tooLarge)
            return { false, tooLargeText, result.status };

        if (result.outcome != HttpTransfer::Outcome::complete || result.status < 0)
            return failed;

        if (! isRedirect (result.status))
            break;

        auto next = redirectTarget (url, locationOf (result.headerLines));

        if (hop >= maxRedirects)
            return failed;

        if (next.isEmpty())
            return { false, redirectRefusedText, result.status };

        // As browsers do: 307 and 308 repeat the request as it was, the others fetch the new address with GET.
        if (post && (result.status == 307 || result.status == 308))
        {
            for (int i = 0; i < requestUrl.getParameterNames().size(); ++i)
                next = next.withParameter (requestUrl.getParameterNames()[i], requestUrl.getParameterValues()[i]);
        }
        else
        {
            post = false;
        }

        // Moved, not copied: JUCE's copy of a URL's empty post data passes a null pointer to memcpy.
        url = std::move (next);
    }

    // A byte-order mark is no part of the text; JSON readers refuse it.
    const auto* bytes = static_cast<const char*> (result.body.getData());
    auto size = result.body.getSize();

    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    const auto text = ZelkAudio::OutsideText::textFromUtf8 (bytes, size);

    if (! text.has_value())
        return { false, notTextText, result.status };

    const bool ok = result.status >= 200 && result.status <= 299;
    return { ok, *text, result.status };
}

void HttpHelper::deliver (const Answer& answer)
{
    statusCode = answer.status;

    juce::MessageManager::callAsync ([weak = selfReference, ok = answer.ok, text = answer.text]
    {
        if (auto* helper = weak.get())
            if (helper->onText)
                helper->onText (ok, text, helper);
    });
}
