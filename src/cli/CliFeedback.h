#pragma once

#include "app/Feedback.h"

#include <QTextStream>

namespace kelvo::cli {

// Notifications and messages of the core become lines on standard error. Questions are
// answered with their first button: every command that needs a real answer asks for it
// through its own options.
class CliFeedback : public app::Feedback
{
public:
    explicit CliFeedback(QTextStream& err) : m_err(err) {}

    void notify(const QString& title, const QString& message) override;
    int ask(const QString& title, const QString& text, Kind kind, const QStringList& buttons) override;
    void progress(const QString&) override {}
    void log(const QString&) override {}

private:
    QTextStream& m_err;
};

} // namespace kelvo::cli
