#pragma once

#include "app/Feedback.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <optional>

namespace kelvo::ui {

// The feedback the core sees while it runs on the worker thread. Everything it says
// becomes a signal for the window thread; a question blocks only the worker, which waits
// until the window hands the answer back (or the window closes, which answers with the
// last, safest button).
class JobFeedback : public QObject, public app::Feedback
{
    Q_OBJECT
public:
    void notify(const QString& title, const QString& message) override;
    int ask(const QString& title, const QString& text, Kind kind, const QStringList& buttons) override;
    void progress(const QString& caption) override;
    void log(const QString& line) override;
    bool copyToClipboard(const QString& text) override;
    bool cancelled() const override { return m_running <= m_cancelledUpTo; }

    // Jobs are numbered as they are posted. The worker says which one runs; a cancel stops
    // every job up to the given number at its next item.
    void setRunning(int job) { m_running = job; }
    void cancelUpTo(int job) { m_cancelledUpTo = job; }

    // Worker thread, after each job: the last progress caption and the log entries held back
    // are sent now.
    void flush();
    // At most one progress caption, and one batch of log entries, per this many milliseconds
    // reaches the window.
    static constexpr int progressIntervalMs = 50;

    // Window thread: the answer to the question now asked.
    void answer(int button);
    // Window thread: no more questions will be answered; the one waiting gets its last button.
    void shutDown();

signals:
    // Emitted on the worker thread; connect with a queued (or automatic) connection.
    void notified(const QString& title, const QString& message);
    void asked(const QString& title, const QString& text, int kind, const QStringList& buttons);
    void progressChanged(const QString& caption);
    // The entries logged since the last batch, in their order.
    void logged(const QStringList& lines);
    void clipboardText(const QString& text);

private:
    // Worker thread: the log entries held back go out now.
    void sendHeldLog();

    QMutex m_mutex;
    QWaitCondition m_answered;
    std::optional<int> m_answer;
    bool m_shutDown = false;
    // Worker thread only: progress and log throttling.
    QElapsedTimer m_sinceProgress;
    std::optional<QString> m_heldProgress;
    QElapsedTimer m_sinceLog;
    QStringList m_heldLog;
    std::atomic<int> m_running = 0;
    std::atomic<int> m_cancelledUpTo = -1;
};

} // namespace kelvo::ui
