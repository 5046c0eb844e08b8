#pragma once

#include "app/Feedback.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kelvo::ui {

// Questions become message boxes on the main window (or free-standing before it exists);
// notifications are handed to whoever shows them, and kept until someone does.
class GuiFeedback : public QObject, public app::Feedback
{
    Q_OBJECT
public:
    void setWindow(QWidget* window) { m_window = window; }

    void notify(const QString& title, const QString& message) override;
    int ask(const QString& title, const QString& text, Kind kind, const QStringList& buttons) override;
    void progress(const QString& caption) override;
    void log(const QString& line) override;
    bool copyToClipboard(const QString& text) override;

    // Notifications given before anyone listened.
    QStringList takePending();

signals:
    void notified(const QString& title, const QString& message);
    void progressChanged(const QString& caption);

private:
    QPointer<QWidget> m_window;
    QStringList m_pending;
};

} // namespace kelvo::ui
