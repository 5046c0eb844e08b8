#pragma once

#include "providers/CatalogueConfig.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace kelvo::ui {

// Where the preferences window keeps the catalogues' API keys. A stored key is never read
// back into a window: the window only learns whether there is one.
class ApiKeyStore
{
public:
    // Outcome of a store operation: empty on success, else the store's complaint.
    using Done = std::function<void(const QString& error)>;

    virtual ~ApiKeyStore() = default;

    // The variable that overrides the stored key, when it is set (else empty).
    virtual QString environmentVariable(providers::ApiKey catalogue) const = 0;
    // `done` runs on the caller's thread unless `context` is gone.
    virtual void isStored(providers::ApiKey catalogue, QObject* context,
                          std::function<void(bool stored, const QString& error)> done) = 0;
    virtual void store(providers::ApiKey catalogue, const QString& key, QObject* context, Done done) = 0;
    virtual void remove(providers::ApiKey catalogue, QObject* context, Done done) = 0;

    // The desktop's secret store.
    static std::unique_ptr<ApiKeyStore> desktop();
};

} // namespace kelvo::ui
