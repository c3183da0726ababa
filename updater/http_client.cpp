/*
 * Runs one GET on a curl multi handle and passes the body to an HttpReceiver. The callbacks and
 * the loop share a Transfer: whichever first meets a receiver's failure or a cancellation stores
 * it there, and that stops the transfer. The receiver's begin is reached from the headers, from
 * the first body bytes or after the end, and the begun flag keeps it to one call. curl's own
 * result counts only when the Transfer holds no failure.
 */
#include "updater/http_client.h"

#include <curl/curl.h>
#include <mutex>

namespace velqa::updater {

namespace {

constexpr int kCancelLookMs = 25;

struct Transfer {
    HttpReceiver& receiver;
    const std::atomic<bool>* cancel;
    CURL* easy;
    // Set before the receiver is called, so a begin that fails is not called a second time.
    bool begun = false;
    Status failure; // ours, which outranks the client's report of the aborted transfer

    bool cancelled() const { return cancel != nullptr && cancel->load(); }

    Status begin()
    {
        begun = true;
        // curl reports -1 when the response states no length; the receiver then gets nullopt.
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return receiver.begin(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                          : std::nullopt);
    }
};

// The end of a final response's headers: the body's length is known before its first byte.
std::size_t read_header(char* data, std::size_t, std::size_t size, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    // curl hands over one header line at a time with its line end, so the "\r\n" after the last
    // header has size 2.
    const bool blank = size <= 2 && (size == 0 || data[0] == '\r' || data[0] == '\n');
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // A redirect's headers end with a blank line too. For a 301 followed by a 200 only the second
    // one begins the body.
    if (blank && status >= 200 && status < 300 && !transfer.begun)
        transfer.failure = transfer.begin();
    // Returning less than it was given makes curl abort the transfer.
    return transfer.failure ? 0 : size;
}

std::size_t write_body(char* data, std::size_t, std::size_t size, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    // Looked at for each chunk as well, since one curl_multi_perform may deliver many of them
    // before run sees the flag.
    if (transfer.cancelled())
        transfer.failure = cancelled_failure();
    else if (!transfer.begun)
        transfer.failure = transfer.begin();
    if (!transfer.failure)
        transfer.failure = transfer.receiver.receive(data, size);
    return transfer.failure ? 0 : size;
}

// Headers and routes in curl's own lists, freed with the request.
struct HeaderList {
    // curl keeps only the pointer to a list, so both lists must live until the transfer is over.
    curl_slist* items = nullptr;
    ~HeaderList() { curl_slist_free_all(items); }
    // curl copies the string, so a temporary may be passed.
    void add(const std::string& item) { items = curl_slist_append(items, item.c_str()); }
};

void configure(CURL* easy, const UpdaterConfig& config, const HttpRequest& request, HeaderList& headers,
               HeaderList& routes, char* error_text)
{
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, request.bulk ? 900L : config.small_request_seconds);
    // A peer that says nothing, or trickles, fails the transfer here.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, request.bulk ? config.bulk_floor_bytes_per_second : 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, config.stall_seconds);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // Without this the body of a 404 page would reach the receiver as if it were the file.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // Keeps curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "velqa-updater");
    // Credentials in an address from the feed never become an Authorization header.
    curl_easy_setopt(easy, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
    headers.add("Accept: " + request.accept);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.items);
    // With no file configured, curl's default certificates apply.
    if (!config.ca_file.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, config.ca_file.c_str());
    // A route changes only where the connection goes; the certificate is still checked against the
    // host in the address.
    for (const std::string& route : config.connect_to)
        routes.add(route);
    if (routes.items != nullptr)
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, routes.items);
}

// Runs the transfer on a multi handle, so that the cancellation flag is seen while curl waits.
CURLcode run(CURL* easy, Transfer& transfer)
{
    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        // A failure of the multi handle itself leaves no message for the transfer, so a result is
        // set here to keep it from passing as CURLE_OK.
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        // Tested before the cancellation: a transfer that has already ended keeps its own result.
        if (transfer.failure || running == 0)
            break;
        if (transfer.cancelled()) {
            transfer.failure = cancelled_failure();
            break;
        }
        // Returns on network activity or after 25 ms, so a silent peer cannot hold up a
        // cancellation.
        curl_multi_poll(multi, nullptr, 0, kCancelLookMs, nullptr);
    }
    int left = 0;
    // On a multi handle the transfer's own result arrives only as a message.
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    // The easy handle must leave the multi handle before either is cleaned up.
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return result;
}

} // namespace

Failure cancelled_failure()
{
    return {"cancelled", "下载已取消"};
}

Status http_get(const UpdaterConfig& config, const HttpRequest& request, HttpReceiver& receiver,
                const std::atomic<bool>* cancel)
{
    static std::once_flag initialised;
    // Threads that make their first request together wait here until curl is ready.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CURL* easy = curl_easy_init();
    if (easy == nullptr)
        return Failure{"network", "无法创建 HTTP 请求"};
    // curl writes its error text here, so it has to outlive the transfer. Left empty, it lets the
    // general text for the result code be used below.
    char error_text[CURL_ERROR_SIZE] = {};
    HeaderList headers;
    HeaderList routes;
    configure(easy, config, request, headers, routes, error_text);
    Transfer transfer{receiver, cancel, easy, false, std::nullopt};
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, read_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);

    const CURLcode result = run(easy, transfer);
    // A receiver that refuses data looks like a write error to curl; the stored failure says what
    // really happened.
    if (!transfer.failure && result != CURLE_OK)
        transfer.failure = Failure{"network", error_text[0] != '\0' ? error_text : curl_easy_strerror(result)};
    // A success that neither callback began still gets its begin, so that FileReceiver, for one,
    // has its file before finish. It asks the easy handle for the length and so comes before the
    // cleanup.
    if (!transfer.failure && !transfer.begun)
        transfer.failure = transfer.begin();
    curl_easy_cleanup(easy);
    return transfer.failure;
}

} // namespace velqa::updater
