#pragma once

#include "HttpTransport.h"

namespace kelvo::providers {

// A catalogue request: the JSON headers, the language as Accept-Language and the token as
// bearer authorisation when given; "http:" is upgraded to "https:". The answer text, or
// empty when none came or it was longer than `maxBytes`; `outcome`, when given, tells which.
QByteArray httpText(HttpTransport& transport, const QString& address, const QByteArray& body = {},
                    const QString& language = {}, const QString& token = {}, bool isPost = false,
                    qsizetype maxBytes = answerLimit, HttpAnswer::Outcome* outcome = nullptr);

// Downloads `address` into `fileName` (replacing it) when the answer is a success whose
// content is a picture (JPEG, PNG or WebP) of more than 400 bytes, then repairs a picture
// whose content does not match its extension. Error pages, whatever their size, are never
// saved. True when the file was written.
bool httpDownload(HttpTransport& transport, const QString& address, const QString& fileName);

// Percent-encoding of a search text; letters, digits and "-._~/:" stay.
QString urlEncode(const QString& text);
// TheTVDB's form: every run of characters other than ASCII letters and digits becomes "%20".
QString tvdbSearchEncode(const QString& text);

} // namespace kelvo::providers
