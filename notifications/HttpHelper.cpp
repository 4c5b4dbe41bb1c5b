#include "notifications/HttpHelper.h"
#include "platform/OutsideText.h"

const juce::String HttpHelper::timedOutText { "Request timed out" };
const juce::String HttpHelper::tooLargeText { "Answer too large" };
const juce::String HttpHelper::notTextText { "Answer is not UTF-8 text" };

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

HttpHelper::Answer HttpHelper::performRequest()
{
    Answer failed { false, timedOutText, 408 };

    juce::WebInputStream stream (requestUrl, usePost);
    stream.withExtraHeaders (extraHeaders)
          .withConnectionTimeout (connectionTimeoutMs)
          .withNumRedirectsToFollow (maxRedirects);

    {
        const juce::ScopedLock lock (streamLock);

        if (cancelled)
            return failed;

        activeStream = &stream;
    }

    // The stream must not be cancelled from another thread once it is gone.
    struct Unpublish
    {
        HttpHelper& owner;
        ~Unpublish()
        {
            const juce::ScopedLock lock (owner.streamLock);
            owner.activeStream = nullptr;
        }
    } unpublish { *this };

    if (! stream.connect (nullptr) || stream.isError())
        return failed;

    const auto status = stream.getStatusCode();
    const auto announcedLength = stream.getTotalLength();

    if (announcedLength > maxAnswerBytes)
        return { false, tooLargeText, status };

    juce::MemoryOutputStream body;
    juce::HeapBlock<char> chunk (16384);

    while (! threadShouldExit())
    {
        const auto wanted = (int) juce::jmin ((juce::int64) 16384, (juce::int64) maxAnswerBytes + 1 - (juce::int64) body.getDataSize());
        const auto got = stream.read (chunk.get(), wanted);

        if (got <= 0)
            break;

        body.write (chunk.get(), (size_t) got);

        if (body.getDataSize() > (size_t) maxAnswerBytes)
            return { false, tooLargeText, status };
    }

    // A stall, a cut connection, a deadline or a closing owner: what arrived is not the answer.
    const bool whole = ! threadShouldExit()
                    && ! stream.isError()
                    && (announcedLength < 0 || announcedLength == (juce::int64) body.getDataSize());

    {
        const juce::ScopedLock lock (streamLock);
        if (cancelled)
            return failed;
    }

    if (! whole)
        return failed;

    const auto text = ZelkAudio::OutsideText::textFromUtf8 (body.getData(), body.getDataSize());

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
