/*
 * Reads, writes and deletes the catalogue API keys through QKeychain, under one service name and
 * an entry name chosen by provider. The blocking calls keep their job on the stack and run it
 * through wait, which spins a local event loop. The async calls allocate the job and pass it to
 * startAsync, which turns its outcome into a value and an error text for the callback.
 * catalogueConfig builds on the blocking read.
 */
#include "SecretStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace kelvo::secrets {

namespace {

const QString service = u"Kelvo"_s;

QString keyName(providers::ApiKey key)
{
    // These texts are the lookup keys in the store: a changed text no longer finds a key saved
    // under the old one.
    return key == providers::ApiKey::TheTVDB ? u"TheTVDB API key"_s : u"TMDB API key"_s;
}

// The store answers asynchronously; the composition roots wait for it at start, bounded.
void wait(QKeychain::Job& job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 10000 ms if the job has not finished by then.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

// Starts `job` and hands its outcome to `done` once it finishes; the job deletes itself.
void startAsync(QKeychain::Job* job, QObject* context, const SecretStore::Done& done, bool readsValue)
{
    // With `context` as the receiver, Qt drops the connection when that object is destroyed, so
    // `done` is not run for a window that is gone.
    QObject::connect(job, &QKeychain::Job::finished, context, [done, readsValue](QKeychain::Job* finished) {
        // An absent entry is no failure: a read then yields an empty value and a removal counts as
        // done, both with an empty error.
        const bool missing = finished->error() == QKeychain::EntryNotFound;
        if (finished->error() != QKeychain::NoError && !missing) {
            done({}, finished->errorString());
            return;
        }
        auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(finished);
        done(readsValue && reader && !missing ? reader->textData() : QString(), {});
    });
    job->start();
}

} // namespace

const char* SecretStore::environmentName(providers::ApiKey key)
{
    return key == providers::ApiKey::TheTVDB ? "KELVO_TVDB_API_KEY" : "KELVO_TMDB_API_KEY";
}

void SecretStore::readAsync(providers::ApiKey key, QObject* context, Done done)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(keyName(key));
    startAsync(job, context, done, true);
}

void SecretStore::writeAsync(providers::ApiKey key, const QString& value, QObject* context, Done done)
{
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(keyName(key));
    job->setTextData(value);
    startAsync(job, context, done, false);
}

void SecretStore::removeAsync(providers::ApiKey key, QObject* context, Done done)
{
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(keyName(key));
    startAsync(job, context, done, false);
}

QString SecretStore::read(providers::ApiKey key)
{
    QKeychain::ReadPasswordJob job(service);
    // The job lives on the stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setKey(keyName(key));
    wait(job);
    return job.error() == QKeychain::NoError ? job.textData() : QString();
}

QString SecretStore::write(providers::ApiKey key, const QString& value)
{
    QKeychain::WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(keyName(key));
    job.setTextData(value);
    wait(job);
    return job.error() == QKeychain::NoError ? QString() : job.errorString();
}

QString SecretStore::remove(providers::ApiKey key)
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
        config.tvdbApiKey = read(providers::ApiKey::TheTVDB);
    if (qEnvironmentVariableIsEmpty("KELVO_TMDB_API_KEY"))
        config.tmdbApiKey = read(providers::ApiKey::TMDB);
    return config;
}

} // namespace kelvo::secrets
