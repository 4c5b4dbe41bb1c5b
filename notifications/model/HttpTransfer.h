#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <vector>

/** One HTTP exchange through libcurl, with redirects left to the caller: the status, the header lines of the final
    answer and its body, up to a cap. JUCE's curl stream drops the first header line after the status line (a
    Location sent first is lost) and gives no way to restrict the protocols curl speaks, so the notification
    client drives libcurl itself. perform runs on the caller's thread; cancel may come from any thread. */
class HttpTransfer
{
public:
    enum class Outcome
    {
        complete,   // the whole answer arrived
        failed,     // no connection, a broken one, or an answer that did not arrive whole
        tooLarge,   // the answer announced or sent more than the cap
        cancelled
    };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        /** The status of the final answer; -1 when none arrived. */
        int status = -1;
        /** The header lines of the final answer, as they arrived, without their line ends. */
        std::vector<std::string> headerLines;
        juce::MemoryBlock body;
    };

    /** A request to url: its parameters go into a form body when post is set, into the address otherwise. */
    HttpTransfer (const juce::URL& url, bool post, const juce::String& extraHeaders, int connectionTimeoutMs,
                  size_t maxBodyBytes);
    ~HttpTransfer();

    /** Carries the request out; once only. */
    Result perform();

    /** Ends a perform on its way (or one still to come) within milliseconds. */
    void cancel();

    /** The value of the last header of this name (compared without regard to case), without surrounding blanks;
        empty when there is none. The bytes are as the server sent them. */
    static std::string headerValue (const std::vector<std::string>& headerLines, const std::string& name);

private:
    struct Handles;

    std::unique_ptr<Handles> handles;
    std::atomic<bool> cancelled { false };

    JUCE_DECLARE_NON_COPYABLE (HttpTransfer)
};
