/*
 * Connects the standard streams and the desktop's secret store to the command runner and turns its
 * result into the process exit code. Output is checked once the command has returned, so a command
 * that succeeded still exits with 1 when its text was lost.
 */
#include "Cli.h"
#include "SecretStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

class DesktopKeyStore : public kelvo::cli::KeyStore
{
public:
    using ApiKey = kelvo::providers::ApiKey;
    QString read(ApiKey key) override { return kelvo::secrets::SecretStore::read(key); }
    QString write(ApiKey key, const QString& value) override
    {
        return kelvo::secrets::SecretStore::write(key, value);
    }
    QString remove(ApiKey key) override { return kelvo::secrets::SecretStore::remove(key); }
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
    int code = kelvo::cli::run(QCoreApplication::arguments().mid(1), out, err, &keys, &in);
    // What could not be written is a failure, reported after the command has done its work
    // (a rename still writes its log file).
    out.flush();
    // The text stream, the C buffer and the file's error flag can each hold a failure the others
    // miss.
    if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err << QStringLiteral("kelvo-cli: standard output could not be written: ")
            << QString::fromLocal8Bit(std::strerror(errno)) << Qt::endl;
        // A worse code survives: 0 becomes 1, but 2 stays 2.
        code = std::max(code, 1);
    }
    err.flush();
    if (err.status() != QTextStream::Ok || std::fflush(stderr) != 0 || std::ferror(stderr))
        code = std::max(code, 1);
    return code;
}
