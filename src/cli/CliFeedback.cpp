/*
 * Turns notices and questions into flushed lines on the error stream; a question's title and
 * buttons are dropped.
 */
#include "CliFeedback.h"

using namespace Qt::StringLiterals;

namespace kelvo::cli {

void CliFeedback::notify(const QString& title, const QString& message)
{
    m_err << title << u": "_s << message << Qt::endl;
}

int CliFeedback::ask(const QString&, const QString& text, Kind, const QStringList&)
{
    m_err << text << Qt::endl;
    return 0;
}

} // namespace kelvo::cli
