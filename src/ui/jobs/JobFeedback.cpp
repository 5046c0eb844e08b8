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
    emit progressChanged(caption);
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
