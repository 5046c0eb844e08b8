#include "Cli.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelvo"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return kelvo::cli::run(QCoreApplication::arguments().mid(1), out, err);
}
