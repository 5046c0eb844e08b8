#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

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
    // A connection must be made within connectSeconds; then an answer that runs slower than
    // lowSpeedBytes a second for lowSpeedSeconds is given up. There is no limit on the time as
    // such: a long episode list on a slow line still comes.
    int connectSeconds = 10;
    int lowSpeedBytes = 1024;
    int lowSpeedSeconds = 30;
    qsizetype maxBytes = answerLimit; // a longer answer is not read
};

struct HttpAnswer
{
    enum class Outcome
    {
        Received,
        NoAnswer,  // no connection, time-out, TLS failure
        TooLarge,  // the answer went past the request's maxBytes and was dropped
        Cancelled, // the user stopped the work; the transfer was broken off at once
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

// HTTPS through libcurl, one request at a time on the calling thread. One instance keeps its
// connections and TLS sessions open between requests, so the pages of one fetch share a
// connection. Server certificates are always verified against the system's authorities and,
// when given, the extra authorities of `extraCaFile` (a PEM file). A transfer is broken off
// within a tenth of a second of `cancelled` saying so.
class CurlTransport : public HttpTransport
{
public:
    explicit CurlTransport(QString extraCaFile = {}, std::function<bool()> cancelled = {});
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpAnswer send(const HttpRequest& request) override;

    // How many requests were sent and how many new connections they needed.
    int requestsSent() const { return m_requests; }
    int connectionsOpened() const { return m_connections; }

private:
    bool ready();

    void* m_curl = nullptr;
    void* m_multi = nullptr;
    QByteArray m_extraCaFile;
    std::function<bool()> m_cancelled;
    int m_requests = 0;
    int m_connections = 0;
};

// Makes a transport of its own for work done beside other requests (a catalogue asked at the
// same time as the others).
using TransportMaker = std::function<std::unique_ptr<HttpTransport>()>;
// Curl transports that trust `extraCaFile` too and stop when `cancelled` says so.
TransportMaker curlTransports(const QString& extraCaFile, std::function<bool()> cancelled = {});

} // namespace kelvo::providers
