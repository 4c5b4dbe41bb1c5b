#pragma once

#include "notifications/model/HttpTransfer.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** One HTTP request on a thread of its own; the whole answer reaches onText on the message thread. The owner
    deletes it; deleting it cancels a request still on its way and no callback follows. A request ends within its
    deadline however slowly the server answers, and an answer that is too long or did not arrive whole is a
    failure. */
class HttpHelper : public juce::Thread
{
public:
    using TextCallback = std::function<void (bool ok, juce::String text, HttpHelper* source)>;

    /** Connecting may take this long; the whole request, answer included, is bounded by the deadline. Redirects
        are followed up to maxRedirects, each only to an https address or an http one on this machine. */
    static constexpr int connectionTimeoutMs = 240000;
    static constexpr int defaultDeadlineMs = 240000;
    /** Longest answer taken; a longer one is a failure. */
    static constexpr int maxAnswerBytes = 1024 * 1024;
    static constexpr int maxRedirects = 5;
    /** How long the destructor waits for a cancelled request to wind down. */
    static constexpr int stopWaitMs = 2000;

    /** The text of every failure to reach the server or to receive its whole answer. */
    static const juce::String timedOutText;
    /** The text of an answer longer than maxAnswerBytes. */
    static const juce::String tooLargeText;
    /** The text of an answer whose bytes are not UTF-8. */
    static const juce::String notTextText;
    /** The text of a redirect to an address that is neither https nor http to this machine. */
    static const juce::String redirectRefusedText;

    /** Starts the request at once. */
    HttpHelper (const juce::URL& url, const juce::String& headers, bool usePost, TextCallback onText,
                int deadlineMs = defaultDeadlineMs);
    ~HttpHelper() override;

    /** Extra request header lines, sent as they are. */
    const juce::String extraHeaders;
    /** The address with its parameters. */
    const juce::URL requestUrl;
    /** Receives the answer (or the failure text) on the message thread. */
    const TextCallback onText;
    /** Parameters go into a POST body instead of the address. */
    const bool usePost;
    /** HTTP status of the answer, 408 when none arrived; -1 until known. Written before the answer is posted. */
    std::atomic<int> statusCode { -1 };

    void run() override;

    /** Where a redirect from the address from with this Location header goes, resolved against from as RFC 3986
        section 5 resolves a reference, without its fragment; an empty address when the header is not a printable
        ASCII address or names one that is neither https nor http to this machine. */
    static juce::URL redirectTarget (const juce::URL& from, const juce::String& location);

private:
    struct Answer
    {
        bool ok = false;
        juce::String text;
        int status = -1;
    };

    Answer performRequest();
    /** The transfer of one hop, published so that cancelTransfer reaches it; null once cancelled. */
    std::unique_ptr<HttpTransfer> open (const juce::URL& url, bool post);
    void close (std::unique_ptr<HttpTransfer>& transfer);
    void deliver (const Answer& answer);
    void cancelTransfer();

    class DeadlineWatch;

    const int deadlineMs;
    juce::CriticalSection transferLock;
    HttpTransfer* activeTransfer = nullptr;
    bool cancelled = false;
    std::unique_ptr<DeadlineWatch> deadlineWatch;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HttpHelper)
    juce::WeakReference<HttpHelper> selfReference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HttpHelper)
};
