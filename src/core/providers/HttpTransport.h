#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kelvo::providers {

// One HTTP exchange. The status code is not reported: catalogue errors come as answer
// text and are recognised by the clients.
struct HttpRequest
{
    QByteArray method = "GET";
    QString url;
    QList<std::pair<QByteArray, QByteArray>> headers; // sent in this order
    QByteArray body;
    int timeoutSeconds = 30;
};

class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    // The answer body, or nullopt when no answer came (no connection, time-out, TLS failure).
    virtual std::optional<QByteArray> send(const HttpRequest& request) = 0;
};

// HTTPS through libcurl's blocking interface. One instance keeps its connections and TLS
// sessions open between requests, so the pages of one fetch share a connection. Server
// certificates are always verified against the system's authorities and, when given, the
// extra authorities of `extraCaFile` (a PEM file).
class CurlTransport : public HttpTransport
{
public:
    explicit CurlTransport(QString extraCaFile = {});
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    std::optional<QByteArray> send(const HttpRequest& request) override;

    // How many requests were sent and how many new connections they needed.
    int requestsSent() const { return m_requests; }
    int connectionsOpened() const { return m_connections; }

private:
    void* m_curl = nullptr;
    QByteArray m_extraCaFile;
    int m_requests = 0;
    int m_connections = 0;
};

} // namespace kelvo::providers
