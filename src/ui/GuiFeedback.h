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

// Feedback for the data folder's start while the application object is still being made:
// what it says is kept and said again through the window's feedback once there is a screen.
// The start only informs (its messages have the one button "OK"), so each question is
// answered with its first button at once and shown afterwards.
class StartFeedback : public app::Feedback
{
public:
    void notify(const QString& title, const QString& message) override;
    int ask(const QString& title, const QString& text, Kind kind, const QStringList& buttons) override;
    void progress(const QString&) override {}
    void log(const QString&) override {}

    // Says everything kept through `feedback`, in the order it came. Window thread only, after
    // the start has ended.
    void replay(app::Feedback& feedback);
    bool hasSaid() const { return !m_said.isEmpty(); }

private:
    struct Said
    {
        bool question = false;
        QString title, text;
        Kind kind = Kind::Information;
        QStringList buttons;
    };
    QList<Said> m_said;
};

} // namespace kelvo::ui
