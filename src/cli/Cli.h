#pragma once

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
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace kelvo::cli
