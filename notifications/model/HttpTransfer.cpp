/*
 * Drives one HTTP exchange through libcurl's multi interface, so that a cancel from another thread
 * can break into the wait for network activity. The constructor builds a Handles object that holds
 * the easy and multi handles, the request header list and the buffers the two libcurl callbacks
 * fill. If any configure step fails, handles stays null and perform at once returns a default,
 * failed Result. perform pumps curl_multi_perform and waits in curl_multi_poll until the transfer
 * stops running or cancelled is set, then turns libcurl's result code and the body cap into an
 * Outcome. headerValue picks one header out of the lines onHeader collected.
 */
#include "notifications/model/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace
{
    // Header lines beyond this many bytes in all are a server misbehaving, not an answer.
    constexpr size_t maxHeaderBytes = 256 * 1024;

    // How long one wait for network activity lasts when nothing wakes it: the bound on noticing a cancel even if
    // the wake-up were lost.
    constexpr int pollMs = 100;

    // Only ASCII letters fold. The cast to unsigned char keeps bytes above 127 from reaching
    // tolower as negative values.
    bool equalIgnoringCase (const std::string& a, const std::string& b)
    {
        return a.size() == b.size()
            && std::equal (a.begin(), a.end(), b.begin(),
                           [] (char x, char y) { return std::tolower ((unsigned char) x) == std::tolower ((unsigned char) y); });
    }

    std::string trimmed (const std::string& text)
    {
        const auto isBlank = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        size_t start = 0, end = text.size();

        while (start < end && isBlank (text[start]))
            ++start;

        while (end > start && isBlank (text[end - 1]))
            --end;

        return text.substr (start, end - start);
    }

    void initialiseLibcurlOnce()
    {
        // Its own first use would do the same, but later libcurl versions only make the explicit call safe
        // from several threads at once.
        static const auto initialised = curl_global_init (CURL_GLOBAL_DEFAULT);
        juce::ignoreUnused (initialised);
    }
}

struct HttpTransfer::Handles
{
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* requestHeaders = nullptr;
    std::string address, postBody;
    bool post = false;
    size_t maxBodyBytes = 0;
    size_t headerBytes = 0;
    bool bodyOverCap = false;
    Result result;

    // The easy handle is detached from the multi before either is cleaned up. The header list is
    // freed last because libcurl does not copy it and uses it until the easy handle is gone.
    ~Handles()
    {
        if (multi != nullptr && easy != nullptr)
            curl_multi_remove_handle (multi, easy);

        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multi != nullptr)
            curl_multi_cleanup (multi);

        curl_slist_free_all (requestHeaders);
    }

    // Returning anything other than length makes libcurl abort with a write error, which perform
    // reports as failed. headerBytes counts every header line of every interim answer and is never
    // reset, so the cap bounds the whole exchange.
    static size_t onHeader (char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<Handles*> (user);
        const auto length = size * count;

        self.headerBytes += length;

        if (self.headerBytes > maxHeaderBytes)
            return 0;

        std::string line (data, length);

        while (! line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();

        // Every answer starts with its status line: only the last answer's headers count (an interim
        // "100 Continue" has its own).
        if (line.compare (0, 5, "HTTP/") == 0)
            self.result.headerLines.clear();
        else if (! line.empty())
            self.result.headerLines.push_back (std::move (line));

        return length;
    }

    static size_t onBody (char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<Handles*> (user);
        const auto length = size * count;

        // The room left is maxBodyBytes minus what is stored, and min keeps the unsigned
        // subtraction from wrapping. With a cap of 1048576 and 1048000 stored, 576 bytes remain,
        // so a 1000-byte chunk sets bodyOverCap, and returning 0 aborts the transfer, which
        // perform reports as tooLarge.
        if (length > self.maxBodyBytes - std::min (self.maxBodyBytes, self.result.body.getSize()))
        {
            self.bodyOverCap = true;
            return 0;
        }

        self.result.body.append (data, length);
        return length;
    }

    // Each failing step returns false before the constructor keeps this object; its destructor
    // then frees whatever was made. The form Content-Type is added only when the caller's lines
    // name none, so the caller's own type wins.
    bool configure (const juce::String& extraHeaders, int connectionTimeoutMs)
    {
        easy = curl_easy_init();
        multi = curl_multi_init();

        if (easy == nullptr || multi == nullptr)
            return false;

        bool sawContentType = false;

        for (auto& line : juce::StringArray::fromLines (extraHeaders))
        {
            if (line.trim().isEmpty())
                continue;

            sawContentType = sawContentType || line.trimStart().startsWithIgnoreCase ("content-type:");
            requestHeaders = curl_slist_append (requestHeaders, line.toRawUTF8());

            if (requestHeaders == nullptr)
                return false;
        }

        if (post && ! sawContentType)
        {
            requestHeaders = curl_slist_append (requestHeaders, "Content-Type: application/x-www-form-urlencoded");

            if (requestHeaders == nullptr)
                return false;
        }

        const auto userAgent = std::string ("curl/") + curl_version_info (CURLVERSION_NOW)->version;

        // Redirects are the caller's: it follows them only to addresses it allows. Nothing but http and https
        // is spoken in any case.
        bool ok = curl_easy_setopt (easy, CURLOPT_URL, address.c_str()) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) connectionTimeoutMs) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxBodyBytes) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_HTTPHEADER, requestHeaders) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, onHeader) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_HEADERDATA, this) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, onBody) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK;

        // COPYPOSTFIELDS makes libcurl copy the body. The size is set first so that exactly
        // postBody.size() bytes are copied instead of stopping at a zero byte.
        if (ok && post)
            ok = curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) postBody.size()) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_COPYPOSTFIELDS, postBody.c_str()) == CURLE_OK;

        return ok && curl_multi_add_handle (multi, easy) == CURLM_OK;
    }
};

HttpTransfer::HttpTransfer (const juce::URL& url, bool post, const juce::String& extraHeaders,
                            int connectionTimeoutMs, size_t maxBodyBytes)
{
    initialiseLibcurlOnce();

    auto h = std::make_unique<Handles>();
    h->post = post;
    h->maxBodyBytes = maxBodyBytes;
    // For a POST, toString(false) leaves the parameters out of the address, and they become the
    // body. getQueryString begins with '?', which is cut off.
    h->address = url.toString (! post).toStdString();

    if (post)
        h->postBody = url.getQueryString().fromFirstOccurrenceOf ("?", false, false).toStdString();

    if (h->configure (extraHeaders, connectionTimeoutMs))
        handles = std::move (h);
}

HttpTransfer::~HttpTransfer() = default;

// The flag is atomic, so any thread may set it. curl_multi_wakeup ends a curl_multi_poll at once;
// otherwise perform notices within pollMs. A cancel before perform makes perform's first check
// return cancelled.
void HttpTransfer::cancel()
{
    cancelled = true;

    if (handles != nullptr)
        curl_multi_wakeup (handles->multi);
}

HttpTransfer::Result HttpTransfer::perform()
{
    if (handles == nullptr)
        return {};

    auto& h = *handles;

    for (;;)
    {
        if (cancelled)
            return { Outcome::cancelled, -1, {}, {} };

        int running = 0;

        if (curl_multi_perform (h.multi, &running) != CURLM_OK)
            return {};

        if (running == 0)
            break;

        curl_multi_poll (h.multi, nullptr, 0, pollMs, nullptr);
    }

    // If no DONE message arrives for this easy handle, the code stays a receive error, so the
    // answer counts as failed rather than complete.
    auto code = CURLE_RECV_ERROR;
    int left = 0;

    while (auto* message = curl_multi_info_read (h.multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == h.easy)
            code = message->data.result;

    long status = 0;
    curl_easy_getinfo (h.easy, CURLINFO_RESPONSE_CODE, &status);

    auto result = std::move (h.result);
    result.status = status > 0 ? (int) status : -1;

    if (code == CURLE_OK)
        result.outcome = Outcome::complete;
    else if (code == CURLE_FILESIZE_EXCEEDED || h.bodyOverCap)
        result.outcome = Outcome::tooLarge;
    else
        result.outcome = Outcome::failed;

    return result;
}

// Every line is scanned and each match overwrites the last, so the last header wins, and a line
// without a colon is skipped. Given lines "Location: /a" and "location:  /b ", the name "location"
// yields "/b".
std::string HttpTransfer::headerValue (const std::vector<std::string>& headerLines, const std::string& name)
{
    std::string value;

    for (auto& line : headerLines)
    {
        const auto colon = line.find (':');

        if (colon != std::string::npos && equalIgnoringCase (trimmed (line.substr (0, colon)), name))
            value = trimmed (line.substr (colon + 1));
    }

    return value;
}
