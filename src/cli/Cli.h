#pragma once

#include "providers/CatalogueConfig.h"

#include <QStringList>
#include <QTextStream>

namespace kelvo::cli {

enum ExitCode
{
    Success = 0,
    Failure = 1,
    Usage = 2
};

// Runs one command line (without the program name) against the core, writing results to
// `out` and messages to `err`. Returns the process exit code.
// Where the catalogue API keys are kept. The program passes the desktop's secret store; it
// is asked only by the commands that need a key.
class KeyStore
{
public:
    virtual ~KeyStore() = default;
    virtual QString read(providers::ApiKey key) = 0;
    // Empty on success, otherwise why the store refused.
    virtual QString write(providers::ApiKey key, const QString& value) = 0;
    virtual QString remove(providers::ApiKey key) = 0;
};

// `keys` may be null (no secret store); `in` is where "apikey set" reads a key from.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err, KeyStore* keys = nullptr,
        QTextStream* in = nullptr);

} // namespace kelvo::cli
