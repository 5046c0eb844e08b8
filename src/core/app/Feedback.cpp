/*
 * Shows an error as a one-button question, ignoring the answer.
 */
#include "Feedback.h"

using namespace Qt::StringLiterals;

namespace kelvo::app {

void Feedback::error(const QString& message)
{
    ask(u"Kelvo"_s, u"ERROR\n\n"_s + message, Kind::Error, {u"OK"_s});
}

} // namespace kelvo::app
