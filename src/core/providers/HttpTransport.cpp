#include "HttpTransport.h"

#include "CurlLibrary.h"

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
}

CurlTransport::~CurlTransport()
{
    if (!m_curl && !m_multi)
        return;
    const CurlLibrary* api = curlLibrary(); // loaded: it made the handles
    if (m_multi)
        api->multiCleanup(static_cast<CURLM*>(m_multi));
    if (m_curl)
        api->easyCleanup(static_cast<CURL*>(m_curl));
}

// The handles are made for the first request, so that a transport made and never used does not
// load libcurl.
bool CurlTransport::ready()
{
    const CurlLibrary* api = curlLibrary();
    if (!api)
        return false;
    if (!m_curl)
        m_curl = api->easyInit();
    // The transfer runs through a multi handle so that it can be watched between short
    // waits; the handle also keeps the connections for the next request.
    if (!m_multi)
        m_multi = api->multiInit();
    return m_curl && m_multi;
}

TransportMaker curlTransports(const QString& extraCaFile, std::function<bool()> cancelled)
{
    return [extraCaFile, cancelled = std::move(cancelled)]() -> std::unique_ptr<HttpTransport> {
        return std::make_unique<CurlTransport>(extraCaFile, cancelled);
    };
}

HttpAnswer CurlTransport::send(const HttpRequest& request)
{
    if (m_cancelled && m_cancelled()) {
        HttpAnswer answer;
        answer.outcome = HttpAnswer::Outcome::Cancelled;
        return answer;
    }
    if (!ready())
        return {};
    const CurlLibrary& api = *curlLibrary();
    auto* curl = static_cast<CURL*>(m_curl);
    auto* multi = static_cast<CURLM*>(m_multi);
    // Resetting the options keeps the connection and TLS session caches.
    api.easyReset(curl);
    const QByteArray url = request.url.toUtf8();
    Body body{{}, request.maxBytes, false};
    api.easySetopt(curl, CURLOPT_URL, url.constData());
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, long(request.connectSeconds));
    api.easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(request.lowSpeedBytes));
    api.easySetopt(curl, CURLOPT_LOW_SPEED_TIME, long(request.lowSpeedSeconds));
    api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    api.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    api.easySetopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    api.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_extraCaFile.isEmpty()) {
        // The extra authorities come on top of the system's, not instead of them.
        api.easySetopt(curl, CURLOPT_CAINFO, m_extraCaFile.constData());
        api.easySetopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    api.easySetopt(curl, CURLOPT_WRITEDATA, &body);
    // An announced length over the limit ends the transfer before the body comes.
    api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
    api.easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    if (!request.body.isEmpty()) {
        api.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        api.easySetopt(curl, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = api.slistAppend(headers, QByteArray(name + ": " + value).constData());
    api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode result = CURLE_RECV_ERROR; // until libcurl says how the transfer ended
    bool cancelled = false;
    api.multiAddHandle(multi, curl);
    for (int running = 1; running > 0;) {
        if (api.multiPerform(multi, &running) != CURLM_OK)
            break;
        if (running == 0)
            break;
        if (m_cancelled && m_cancelled()) {
            cancelled = true;
            break;
        }
        api.multiPoll(multi, nullptr, 0, 100, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = api.multiInfoRead(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            result = message->data.result;
    api.multiRemoveHandle(multi, curl);
    long connects = 0;
    api.easyGetinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    api.slistFreeAll(headers);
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
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    answer.outcome = HttpAnswer::Outcome::Received;
    answer.status = int(status);
    answer.body = std::move(body.bytes);
    return answer;
}

} // namespace kelvo::providers
