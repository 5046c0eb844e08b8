#include "SecretStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace kelvo::secrets {

namespace {

const QString service = u"Kelvo"_s;

QString keyName(SecretStore::Key key)
{
    return key == SecretStore::Key::TheTVDB ? u"TheTVDB API key"_s : u"TMDB API key"_s;
}

// The store answers asynchronously; the composition roots wait for it at start, bounded.
void wait(QKeychain::Job& job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

} // namespace

QString SecretStore::read(Key key)
{
    QKeychain::ReadPasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(keyName(key));
    wait(job);
    return job.error() == QKeychain::NoError ? job.textData() : QString();
}

QString SecretStore::write(Key key, const QString& value)
{
    QKeychain::WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(keyName(key));
    job.setTextData(value);
    wait(job);
    return job.error() == QKeychain::NoError ? QString() : job.errorString();
}

QString SecretStore::remove(Key key)
{
    QKeychain::DeletePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(keyName(key));
    wait(job);
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound ? QString()
                                                                                        : job.errorString();
}

providers::CatalogueConfig SecretStore::catalogueConfig()
{
    providers::CatalogueConfig config;
    // Tests and headless runs give the keys in the environment; no store is asked then.
    if (qEnvironmentVariableIsEmpty("KELVO_TVDB_API_KEY"))
        config.tvdbApiKey = read(Key::TheTVDB);
    if (qEnvironmentVariableIsEmpty("KELVO_TMDB_API_KEY"))
        config.tmdbApiKey = read(Key::TMDB);
    return config;
}

} // namespace kelvo::secrets
