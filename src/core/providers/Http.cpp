/*
 * Builds catalogue requests, sends them through whichever transport the caller passes, and encodes
 * search texts for use in addresses. Text and picture requests share catalogueRequest, but only
 * httpDownload judges the HTTP status and the content; httpText hands back whatever text was
 * received.
 */
#include "Http.h"

#include "Artwork.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kelvo::providers {

namespace {

HttpRequest catalogueRequest(QString address, const QString& language, const QString& token)
{
    // An address that already starts with "https:" does not match, since an "s" follows the "p"
    // there. Only the first match is replaced.
    const qsizetype http = address.indexOf(u"http:"_s);
    if (http >= 0)
        address.replace(http, 5, u"https:"_s);
    HttpRequest request;
    request.url = address;
    request.headers = {{"Content-Type", "application/json; charset=utf-8"}, {"Accept", "application/json"}};
    if (!language.isEmpty())
        request.headers.append({"Accept-Language", language.toUtf8()});
    if (!token.isEmpty())
        request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    return request;
}

bool isPlain(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

QByteArray httpText(HttpTransport& transport, const QString& address, const QByteArray& body,
                    const QString& language, const QString& token, bool isPost, qsizetype maxBytes,
                    HttpAnswer::Outcome* outcome)
{
    HttpRequest request = catalogueRequest(address, language, token);
    request.method = isPost ? "POST" : "GET";
    request.body = body;
    request.maxBytes = maxBytes;
    HttpAnswer answer = transport.send(request);
    if (outcome)
        *outcome = answer.outcome;
    // The status is not looked at, so the text of an error reply reaches the caller too.
    return answer.received() ? std::move(answer.body) : QByteArray();
}

bool httpDownload(HttpTransport& transport, const QString& address, const QString& fileName)
{
    HttpRequest request = catalogueRequest(address, {}, {});
    request.maxBytes = imageLimit;
    const HttpAnswer answer = transport.send(request);
    if (!answer.received() || answer.status < 200 || answer.status > 299 || answer.body.size() <= 400 ||
        !isImage(answer.body))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier picture in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(answer.body) != answer.body.size() || !file.commit())
        return false;
    repairImageType(fileName, true);
    return QFile::exists(fileName);
}

QString urlEncode(const QString& text)
{
    QByteArray encoded;
    // Works on UTF-8 bytes, so "é" becomes "%C3%A9". The unsigned cast keeps bytes above 127 from
    // being printed as negative numbers, and the padding makes byte 10 "0A".
    for (const char c : text.toUtf8()) {
        if (c == '\0')
            break;
        if (isPlain(c) || QByteArrayView("-./:_~").contains(c))
            encoded += c;
        else
            encoded +=
                '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper();
    }
    return QString::fromLatin1(encoded);
}

QString tvdbSearchEncode(const QString& text)
{
    QString encoded;
    for (const char c : text.toUtf8())
        encoded += isPlain(c) ? QString(QLatin1Char(c)) : u"%20"_s;
    // One pass only halves a run, so it repeats: four become two, then one. Even a single accented
    // letter makes a run, as each of its UTF-8 bytes is replaced.
    while (encoded.contains(u"%20%20"_s))
        encoded.replace(u"%20%20"_s, u"%20"_s);
    return encoded;
}

} // namespace kelvo::providers
