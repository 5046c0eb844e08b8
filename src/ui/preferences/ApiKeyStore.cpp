/*
 * Connects the preferences window to the desktop's secret store. Each request is passed on to
 * SecretStore with the caller's context, and the value and error that come back are narrowed to a
 * yes or no, or to the error alone, so no key reaches the caller.
 */
#include "ApiKeyStore.h"

#include "SecretStore.h"

namespace kelvo::ui {

namespace {

using secrets::SecretStore;

class DesktopKeyStore : public ApiKeyStore
{
public:
    QString environmentVariable(providers::ApiKey catalogue) const override
    {
        const char* name = SecretStore::environmentName(catalogue);
        // Returns the variable's name, not its value. A variable set to an empty text counts as
        // not set.
        return qEnvironmentVariableIsEmpty(name) ? QString() : QString::fromLatin1(name);
    }
    void isStored(providers::ApiKey catalogue, QObject* context,
                  std::function<void(bool, const QString&)> done) override
    {
        SecretStore::readAsync(catalogue, context, [done](const QString& value, const QString& error) {
            // Only whether there is a key leaves this function.
            done(!value.isEmpty(), error);
        });
    }
    void store(providers::ApiKey catalogue, const QString& key, QObject* context, Done done) override
    {
        // The value handed to the callback is dropped here; only the error goes on.
        SecretStore::writeAsync(catalogue, key, context,
                                [done](const QString&, const QString& error) { done(error); });
    }
    void remove(providers::ApiKey catalogue, QObject* context, Done done) override
    {
        SecretStore::removeAsync(catalogue, context,
                                 [done](const QString&, const QString& error) { done(error); });
    }
};

} // namespace

std::unique_ptr<ApiKeyStore> ApiKeyStore::desktop()
{
    return std::make_unique<DesktopKeyStore>();
}

} // namespace kelvo::ui
