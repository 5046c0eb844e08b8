#include "Cli.h"
#include "SecretStore.h"

#include <QCoreApplication>

namespace {

class DesktopKeyStore : public kelvo::cli::KeyStore
{
public:
    QString read(Key key) override { return kelvo::secrets::SecretStore::read(convert(key)); }
    QString write(Key key, const QString& value) override
    {
        return kelvo::secrets::SecretStore::write(convert(key), value);
    }
    QString remove(Key key) override { return kelvo::secrets::SecretStore::remove(convert(key)); }

private:
    static kelvo::secrets::SecretStore::Key convert(Key key)
    {
        return key == Key::TheTVDB ? kelvo::secrets::SecretStore::Key::TheTVDB
                                   : kelvo::secrets::SecretStore::Key::TMDB;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelvo"));
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    DesktopKeyStore keys;
    return kelvo::cli::run(QCoreApplication::arguments().mid(1), out, err, &keys, &in);
}
