#pragma once

#include "providers/CatalogueConfig.h"

#include <QStringList>
#include <QTextStream>

namespace kelvo::cli {

enum ExitCode
{
    Success = 0,
    Failure = 1,
    Usage = 2
};

// Runs one command line (without the program name) against the core, writing results to
// `out` and messages to `err`. Returns the process exit code.
// `config` holds the catalogue settings the caller knows (the stored API keys); the
// environment still overrides it.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err,
        const providers::CatalogueConfig& config = providers::CatalogueConfig());

} // namespace kelvo::cli
