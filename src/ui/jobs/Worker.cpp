/*
 * Runs jobs one after another on a thread of its own and brings their results back to the window
 * thread. A job travels as a queued call to m_home, which lives on that thread, and its reply as a
 * queued call to the Worker. The window thread alone counts pending jobs, while the atomic
 * generation number tells the worker thread which queued jobs were dropped. After shutDown, new
 * jobs are refused and replies still under way are discarded.
 */
#include "Worker.h"

#include "app/Session.h"
#include "db/Prefs.h"

namespace kelvo::ui {

Worker::Worker(std::unique_ptr<app::Session> session, providers::CatalogueConfig config, QObject* parent)
    : Worker(std::move(session), std::function<providers::CatalogueConfig()>([config] { return config; }),
             parent)
{
}

Worker::Worker(std::unique_ptr<app::Session> session, std::function<providers::CatalogueConfig()> config,
               QObject* parent)
    : QObject(parent), m_session(std::move(session)), m_config(std::move(config)),
      m_dataFolder(m_session ? m_session->dataFolder() : QString())
{
    m_thread.setObjectName(QStringLiteral("kelvo-worker"));
    m_home = new QObject;
    m_home->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, this, &Worker::stopped, Qt::QueuedConnection);
    m_thread.start();
}

Worker::~Worker()
{
    shutDown();
    // The thread ends once the running job has seen the cancel; its objects live here.
    m_thread.wait();
    // Deleting it from this thread is allowed only because its own thread has ended.
    delete m_home;
    m_home = nullptr;
    m_session.reset();
}

Core& Worker::core()
{
    // Built by the first job that really runs, so a slow m_config delays the worker thread alone.
    if (!m_core) {
        const providers::CatalogueConfig config = m_config();
        m_core = std::make_unique<Core>(*m_session, config, m_feedback);
    }
    return *m_core;
}

void Worker::post(const QString& caption, std::function<void(Core&)> work, std::function<void()> done)
{
    enqueue(caption, [work = std::move(work), done = std::move(done)](Core& core) {
        work(core);
        return done;
    });
}

void Worker::enqueue(const QString& caption, Job job)
{
    if (m_stopped)
        return;
    if (m_pending++ == 0)
        emit busyChanged(true, caption);
    // A job posted at generation 4 is skipped if cancel() has made it 5 by its turn; its reply
    // still comes, with an empty `done`, so that m_pending falls back to 0.
    const int generation = m_generation;
    QMetaObject::invokeMethod(
        m_home,
        [this, generation, job = std::move(job)] {
            std::function<void()> done;
            if (generation == m_generation) {
                m_feedback.setRunning(generation);
                done = job(core());
                m_feedback.flush();
            }
            QMetaObject::invokeMethod(
                this,
                [this, done] {
                    if (m_stopped)
                        return;
                    // A job that ran delivers its result even when later ones were dropped.
                    if (done)
                        done();
                    if (--m_pending == 0)
                        emit busyChanged(false, {});
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void Worker::cancel()
{
    m_feedback.cancelUpTo(m_generation++);
}

void Worker::shutDown(std::function<void(app::Session&)> last)
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_feedback.cancelUpTo(m_generation++);
    m_feedback.shutDown();
    QMetaObject::invokeMethod(
        m_home,
        [this, last = std::move(last)] {
            // The core was built on the session, so it goes before the session closes.
            m_core.reset();
            if (m_session) {
                if (last)
                    last(*m_session);
                m_session->close();
            }
            m_thread.quit();
        },
        Qt::QueuedConnection);
}

} // namespace kelvo::ui
