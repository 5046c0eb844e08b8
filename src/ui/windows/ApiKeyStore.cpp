/*
 * Answers questions about the catalogue keys by passing each call on to SecretStore under the
 * matching key. Callers hold only the abstract ApiKeyStore that desktop() returns. Reading,
 * writing and removing report through a callback, and a key that is read back is cut down to a yes
 * or no on the way out.
 */
#include "ApiKeyStore.h"

#include "SecretStore.h"

namespace kelvo::ui {

namespace {

using secrets::SecretStore;

SecretStore::Key keyOf(ApiKeyStore::Catalogue catalogue)
{
    // Everything other than TheTVDB falls to TMDB, so a further catalogue needs its own case here.
    return catalogue == ApiKeyStore::Catalogue::TheTVDB ? SecretStore::Key::TheTVDB : SecretStore::Key::TMDB;
}

class DesktopKeyStore : public ApiKeyStore
{
public:
    QString environmentVariable(Catalogue catalogue) const override
    {
        // The result is the variable's name, not its value; a variable that is set but empty
        // counts as absent.
        const char* name = SecretStore::environmentName(keyOf(catalogue));
        return qEnvironmentVariableIsEmpty(name) ? QString() : QString::fromLatin1(name);
    }
    void isStored(Catalogue catalogue, QObject* context,
                  std::function<void(bool, const QString&)> done) override
    {
        SecretStore::readAsync(keyOf(catalogue), context, [done](const QString& value, const QString& error) {
            // Only whether there is a key leaves this function.
            done(!value.isEmpty(), error);
        });
    }
    void store(Catalogue catalogue, const QString& key, QObject* context, Done done) override
    {
        SecretStore::writeAsync(keyOf(catalogue), key, context,
                                [done](const QString&, const QString& error) { done(error); });
    }
    void remove(Catalogue catalogue, QObject* context, Done done) override
    {
        SecretStore::removeAsync(keyOf(catalogue), context,
                                 [done](const QString&, const QString& error) { done(error); });
    }
};

} // namespace

std::unique_ptr<ApiKeyStore> ApiKeyStore::desktop()
{
    return std::make_unique<DesktopKeyStore>();
}

} // namespace kelvo::ui
