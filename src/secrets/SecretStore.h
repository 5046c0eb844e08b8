#pragma once

#include "providers/CatalogueConfig.h"

#include <QString>

namespace kelvo::secrets {

// The catalogue API keys in the desktop's secret store (Secret Service or KWallet). Keys
// never go to the database, a log or the screen. Without a secret store the keys are
// simply not there; the environment can still provide them.
class SecretStore
{
public:
    enum class Key
    {
        TheTVDB,
        TMDB
    };

    // The stored key, or empty when none is stored or no store answers.
    static QString read(Key key);
    // Empty on success, otherwise why the store refused.
    static QString write(Key key, const QString& value);
    static QString remove(Key key);

    // The default catalogue settings with the stored keys filled in.
    static providers::CatalogueConfig catalogueConfig();
};

} // namespace kelvo::secrets
