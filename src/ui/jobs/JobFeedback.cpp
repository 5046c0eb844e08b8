#include "JobFeedback.h"

namespace kelvo::ui {

void JobFeedback::notify(const QString& title, const QString& message)
{
    emit notified(title, message);
}

int JobFeedback::ask(const QString& title, const QString& text, Kind kind, const QStringList& buttons)
{
    const int safest = int(std::max<qsizetype>(buttons.size(), 1)) - 1;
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
    // and the last one is always sent (before the end of the work, or by flushProgress).
    if (caption.isEmpty()) {
        flushProgress();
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

void JobFeedback::flushProgress()
{
    if (m_heldProgress)
        emit progressChanged(*std::exchange(m_heldProgress, std::nullopt));
}

void JobFeedback::log(const QString& line)
{
    emit logged(line);
}

bool JobFeedback::copyToClipboard(const QString& text)
{
    // The clipboard belongs to the window thread.
    emit clipboardText(text);
    return true;
}

} // namespace kelvo::ui
