#include "JobFeedback.h"

namespace kelvo::ui {

void JobFeedback::notify(const QString& title, const QString& message)
{
    sendHeldLog();
    emit notified(title, message);
}

int JobFeedback::ask(const QString& title, const QString& text, Kind kind, const QStringList& buttons)
{
    const int safest = int(std::max<qsizetype>(buttons.size(), 1)) - 1;
    // What led to the question is in the log before the question waits for its answer.
    sendHeldLog();
    QMutexLocker lock(&m_mutex);
    if (m_shutDown)
        return safest;
    m_answer.reset();
    emit asked(title, text, int(kind), buttons);
    while (!m_answer && !m_shutDown)
        m_answered.wait(&m_mutex);
    if (!m_answer)
        return safest;
    return std::clamp(*m_answer, 0, safest);
}

void JobFeedback::answer(int button)
{
    QMutexLocker lock(&m_mutex);
    m_answer = button;
    m_answered.wakeAll();
}

void JobFeedback::shutDown()
{
    QMutexLocker lock(&m_mutex);
    m_shutDown = true;
    m_answered.wakeAll();
}

void JobFeedback::progress(const QString& caption)
{
    // An import or a rename reports every item, thousands a second; a signal for each would
    // flood the window thread. Captions within the interval are held back, the newest kept,
    // and the last one is always sent (before the end of the work, or by flush).
    if (caption.isEmpty()) {
        flush();
        m_sinceProgress.invalidate();
        emit progressChanged(caption);
        return;
    }
    if (m_sinceProgress.isValid() && m_sinceProgress.elapsed() < progressIntervalMs) {
        m_heldProgress = caption;
        return;
    }
    m_heldProgress.reset();
    m_sinceProgress.start();
    emit progressChanged(caption);
}

void JobFeedback::flush()
{
    if (m_heldProgress)
        emit progressChanged(*std::exchange(m_heldProgress, std::nullopt));
    sendHeldLog();
}

void JobFeedback::sendHeldLog()
{
    if (!m_heldLog.isEmpty())
        emit logged(std::exchange(m_heldLog, {}));
}

void JobFeedback::log(const QString& line)
{
    // AutoDetect logs several entries for every file it looks at: a signal for each took a
    // fifth of an import's time, and as many events for the window thread. They go out in
    // batches, at most one per interval; what is held is sent by the next one or by flush.
    m_heldLog.append(line);
    if (m_sinceLog.isValid() && m_sinceLog.elapsed() < progressIntervalMs)
        return;
    m_sinceLog.start();
    emit logged(std::exchange(m_heldLog, {}));
}

bool JobFeedback::copyToClipboard(const QString& text)
{
    // The clipboard belongs to the window thread.
    emit clipboardText(text);
    return true;
}

} // namespace kelvo::ui
