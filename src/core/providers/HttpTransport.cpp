#include "HttpTransport.h"

#include <curl/curl.h>

#include <mutex>

namespace kelvo::providers {

namespace {

struct Body
{
    QByteArray bytes;
    qsizetype limit = 0;
    bool tooLarge = false;
};

// Stops the transfer (by taking fewer bytes than offered) once the answer passes its limit;
// the limit applies to the decoded bytes, so a small compressed answer cannot unpack into
// a huge one.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    auto* body = static_cast<Body*>(target);
    const qsizetype length = qsizetype(size * count);
    if (body->bytes.size() + length > body->limit) {
        body->tooLarge = true;
        return 0;
    }
    body->bytes.append(data, length);
    return size * count;
}

} // namespace

CurlTransport::CurlTransport(QString extraCaFile, std::function<bool()> cancelled)
    : m_extraCaFile(extraCaFile.toLocal8Bit()), m_cancelled(std::move(cancelled))
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
    // The transfer runs through a multi handle so that it can be watched between short
    // waits; the handle also keeps the connections for the next request.
    m_multi = curl_multi_init();
}

CurlTransport::~CurlTransport()
{
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

TransportMaker curlTransports(const QString& extraCaFile, std::function<bool()> cancelled)
{
    return [extraCaFile, cancelled = std::move(cancelled)]() -> std::unique_ptr<HttpTransport> {
        return std::make_unique<CurlTransport>(extraCaFile, cancelled);
    };
}

HttpAnswer CurlTransport::send(const HttpRequest& request)
{
    auto* curl = static_cast<CURL*>(m_curl);
    auto* multi = static_cast<CURLM*>(m_multi);
    if (!curl || !multi)
        return {};
    if (m_cancelled && m_cancelled()) {
        HttpAnswer answer;
        answer.outcome = HttpAnswer::Outcome::Cancelled;
        return answer;
    }
    // Resetting the options keeps the connection and TLS session caches.
    curl_easy_reset(curl);
    const QByteArray url = request.url.toUtf8();
    Body body{{}, request.maxBytes, false};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(request.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(request.lowSpeedBytes));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(request.lowSpeedSeconds));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_extraCaFile.isEmpty()) {
        // The extra authorities come on top of the system's, not instead of them.
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_extraCaFile.constData());
        curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // An announced length over the limit ends the transfer before the body comes.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    if (!request.body.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, QByteArray(name + ": " + value).constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode result = CURLE_RECV_ERROR; // until libcurl says how the transfer ended
    bool cancelled = false;
    curl_multi_add_handle(multi, curl);
    for (int running = 1; running > 0;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running == 0)
            break;
        if (m_cancelled && m_cancelled()) {
            cancelled = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            result = message->data.result;
    curl_multi_remove_handle(multi, curl);
    long connects = 0;
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    curl_slist_free_all(headers);
    ++m_requests;
    m_connections += int(connects);
    HttpAnswer answer;
    if (cancelled) {
        answer.outcome = HttpAnswer::Outcome::Cancelled;
        return answer;
    }
    if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        answer.outcome = HttpAnswer::Outcome::TooLarge;
        return answer;
    }
    if (result != CURLE_OK)
        return answer;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    answer.outcome = HttpAnswer::Outcome::Received;
    answer.status = int(status);
    answer.body = std::move(body.bytes);
    return answer;
}

} // namespace kelvo::providers
