#pragma once

#include "providers/CatalogueConfig.h"

#include <QString>

#include <functional>

class QObject;

namespace kelvo::secrets {

// The catalogue API keys in the desktop's secret store (Secret Service or KWallet). Keys
// never go to the database, a log or the screen. Without a secret store the keys are
// simply not there; the environment can still provide them.
class SecretStore
{
public:
    // The stored key, or empty when none is stored or no store answers.
    static QString read(providers::ApiKey key);
    // Empty on success, otherwise why the store refused.
    static QString write(providers::ApiKey key, const QString& value);
    static QString remove(providers::ApiKey key);

    // The same without waiting, for windows: `done` runs on the caller's thread with the stored
    // key (empty when there is none) or the store's complaint, unless `context` is gone.
    using Done = std::function<void(const QString& value, const QString& error)>;
    static void readAsync(providers::ApiKey key, QObject* context, Done done);
    static void writeAsync(providers::ApiKey key, const QString& value, QObject* context, Done done);
    static void removeAsync(providers::ApiKey key, QObject* context, Done done);
    // The environment variable that overrides the stored key.
    static const char* environmentName(providers::ApiKey key);

    // The default catalogue settings with the stored keys filled in.
    static providers::CatalogueConfig catalogueConfig();
};

} // namespace kelvo::secrets
