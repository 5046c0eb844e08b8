#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kelvo::providers {

// The largest answers read. A catalogue's answers are a few hundred kilobytes at most (a
// TheTVDB page of 100 episodes is about 130 KB, a TMDB season some 50 KB), except one: the
// whole episode list TVmaze sends in one answer, about 870 bytes an episode, so some 17 MB
// for the longest-running daily shows there (15,000 to 20,000 episodes).
constexpr qsizetype answerLimit = 8 << 20;
constexpr qsizetype episodeListLimit = 64 << 20;
// Original-size artwork at TMDB (4K backdrops) runs to several megabytes.
constexpr qsizetype imageLimit = 32 << 20;

// One HTTP exchange.
struct HttpRequest
{
    QByteArray method = "GET";
    QString url;
    QList<std::pair<QByteArray, QByteArray>> headers; // sent in this order
    QByteArray body;
    int timeoutSeconds = 30;
    qsizetype maxBytes = answerLimit; // a longer answer is not read
};

struct HttpAnswer
{
    enum class Outcome
    {
        Received,
        NoAnswer, // no connection, time-out, TLS failure
        TooLarge  // the answer went past the request's maxBytes and was dropped
    };
    Outcome outcome = Outcome::NoAnswer;
    // Catalogue errors come as answer text and are recognised by the clients; the status
    // tells a picture from an error page.
    int status = 0;
    QByteArray body;
    bool received() const { return outcome == Outcome::Received; }
};

class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    virtual HttpAnswer send(const HttpRequest& request) = 0;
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

    HttpAnswer send(const HttpRequest& request) override;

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
