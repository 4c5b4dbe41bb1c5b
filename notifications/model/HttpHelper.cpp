#include "notifications/model/HttpHelper.h"
#include "notifications/model/Config.h"
#include "notifications/model/SafeJson.h"
#include "platform/OutsideText.h"

#include <cstring>

const juce::String HttpHelper::timedOutText { "Request timed out" };
const juce::String HttpHelper::tooLargeText { "Answer too large" };
const juce::String HttpHelper::notTextText { "Answer is not UTF-8 text" };
const juce::String HttpHelper::redirectRefusedText { "Redirect to an address not allowed" };

/** Cancels the request when its deadline passes: JUCE's curl stream neither looks at threadShouldExit nor bounds
    a request whose server keeps sending a byte now and then, so only a cancel from another thread ends it. */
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
            owner.cancelStream();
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
    // The stream is cancelled from here because the curl backend does not look at threadShouldExit; a
    // cancelled request winds down in well under a second, so the host never waits long for a closing editor.
    signalThreadShouldExit();
    cancelStream();
    stopThread (stopWaitMs);
    deadlineWatch.reset();
    masterReference.clear();
}

void HttpHelper::cancelStream()
{
    const juce::ScopedLock lock (streamLock);
    cancelled = true;

    if (activeStream != nullptr)
        activeStream->cancel();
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

    /** The address a Location header names, resolved against the address that answered; empty when the header
        is not a plain printable ASCII address. */
    juce::String resolveLocation (const juce::URL& from, const juce::String& location)
    {
        // The header's bytes reach us unchecked: anything but printable ASCII is refused before it is parsed.
        const auto* raw = location.toRawUTF8();
        const auto length = std::strlen (raw);

        if (length == 0 || length > 8192)
            return {};

        for (size_t i = 0; i < length; ++i)
            if ((unsigned char) raw[i] <= 0x20 || (unsigned char) raw[i] >= 0x7f)
                return {};

        const auto current = from.toString (false);
        const auto scheme = current.upToFirstOccurrenceOf ("://", false, false);
        const auto afterScheme = current.fromFirstOccurrenceOf ("://", false, false);
        const auto slash = afterScheme.indexOfChar ('/');
        const auto origin = scheme + "://" + (slash < 0 ? afterScheme : afterScheme.substring (0, slash));
        const auto path = slash < 0 ? juce::String ("/") : afterScheme.substring (slash);

        const auto colon = location.indexOfChar (':');
        const auto firstSeparator = location.indexOfAnyOf ("/?#");

        if (colon > 0 && (firstSeparator < 0 || colon < firstSeparator))
            return location;

        if (location.startsWith ("//"))
            return scheme + ":" + location;

        if (location.startsWithChar ('/'))
            return origin + location;

        return origin + path.upToLastOccurrenceOf ("/", true, false) + location;
    }
}

juce::URL HttpHelper::redirectTarget (const juce::URL& from, const juce::String& location)
{
    const auto resolved = resolveLocation (from, location);

    if (resolved.isEmpty())
        return {};

    const juce::URL target (resolved);
    return ZelkAudio::PluginNotifications::Config::isAcceptableServiceUrl (target) ? target : juce::URL();
}

std::unique_ptr<juce::WebInputStream> HttpHelper::open (const juce::URL& url, bool post)
{
    auto stream = std::make_unique<juce::WebInputStream> (url, post);
    stream->withExtraHeaders (extraHeaders)
           .withConnectionTimeout (connectionTimeoutMs)
           .withNumRedirectsToFollow (0);

    const juce::ScopedLock lock (streamLock);

    if (cancelled)
        return {};

    activeStream = stream.get();
    return stream;
}

void HttpHelper::close (std::unique_ptr<juce::WebInputStream>& stream)
{
    {
        // The stream must not be cancelled from another thread once it is gone.
        const juce::ScopedLock lock (streamLock);
        activeStream = nullptr;
    }

    stream.reset();
}

HttpHelper::Answer HttpHelper::performRequest()
{
    Answer failed { false, timedOutText, 408 };

    // Redirects are followed here, not by the network library, so that every address the request goes to meets
    // the rule the configured one met: https, or http to this machine. The library would follow any of its
    // protocols, ftp included.
    auto url = requestUrl;
    bool post = usePost;
    std::unique_ptr<juce::WebInputStream> stream;
    int status = -1;

    for (int hop = 0;; ++hop)
    {
        if (hop == 0 && ! ZelkAudio::PluginNotifications::Config::isAcceptableServiceUrl (url))
            return { false, redirectRefusedText, status };

        stream = open (url, post);

        if (stream == nullptr || ! stream->connect (nullptr) || stream->isError())
        {
            close (stream);
            return failed;
        }

        status = stream->getStatusCode();

        if (! isRedirect (status))
            break;

        auto next = redirectTarget (url, stream->getResponseHeaders()["Location"]);
        close (stream);

        if (hop >= maxRedirects)
            return failed;

        if (next.isEmpty())
            return { false, redirectRefusedText, status };

        // As browsers do: 307 and 308 repeat the request as it was, the others fetch the new address with GET.
        if (post && (status == 307 || status == 308))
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

    struct Closer
    {
        HttpHelper& owner;
        std::unique_ptr<juce::WebInputStream>& stream;
        ~Closer() { owner.close (stream); }
    } closer { *this, stream };

    const auto announcedLength = stream->getTotalLength();

    if (announcedLength > maxAnswerBytes)
        return { false, tooLargeText, status };

    juce::MemoryOutputStream body;
    juce::HeapBlock<char> chunk (16384);

    while (! threadShouldExit())
    {
        const auto wanted = (int) juce::jmin ((juce::int64) 16384, (juce::int64) maxAnswerBytes + 1 - (juce::int64) body.getDataSize());
        const auto got = stream->read (chunk.get(), wanted);

        if (got <= 0)
            break;

        body.write (chunk.get(), (size_t) got);

        if (body.getDataSize() > (size_t) maxAnswerBytes)
            return { false, tooLargeText, status };
    }

    // A stall, a cut connection, a deadline or a closing owner: what arrived is not the answer.
    const bool whole = ! threadShouldExit()
                    && ! stream->isError()
                    && (announcedLength < 0 || announcedLength == (juce::int64) body.getDataSize());

    {
        const juce::ScopedLock lock (streamLock);
        if (cancelled)
            return failed;
    }

    if (! whole)
        return failed;

    // A byte-order mark is no part of the text; JSON readers refuse it.
    const auto* bytes = static_cast<const char*> (body.getData());
    auto size = body.getDataSize();

    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    const auto text = ZelkAudio::OutsideText::textFromUtf8 (bytes, size);

    if (! text.has_value())
        return { false, notTextText, status };

    const bool ok = status >= 200 && status <= 299;
    return { ok, *text, status };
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
