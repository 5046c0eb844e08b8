#pragma once

#include "Core.h"
#include "JobFeedback.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

namespace kelvo::ui {

// The status a job's result carries, if any: the result itself when it is a status, or its
// `status` member.
template <class T> const db::Status* jobStatus(const T& result)
{
    if constexpr (std::is_same_v<T, db::Status>)
        return &result;
    else if constexpr (requires { result.status; })
        return std::is_same_v<std::decay_t<decltype(result.status)>, db::Status> ? &result.status : nullptr;
    else
        return nullptr;
}

// The one thread that owns the session and its core objects. Jobs run one at a time, in
// the order they were posted; each hands its result (a value) back to the window thread,
// where `done` runs. The window thread itself never touches the database, the disk, the
// network or a child process.
class Worker : public QObject
{
    Q_OBJECT
public:
    Worker(std::unique_ptr<app::Session> session, providers::CatalogueConfig config,
           QObject* parent = nullptr);
    // `config` runs on the worker thread before the first job, so that what it waits for (the
    // secret store's answer) never holds up the window.
    Worker(std::unique_ptr<app::Session> session, std::function<providers::CatalogueConfig()> config,
           QObject* parent = nullptr);
    ~Worker() override;

    JobFeedback& feedback() { return m_feedback; }
    // The session's data folder, fixed for the whole run (readable from the window thread).
    const QString& dataFolder() const { return m_dataFolder; }
    bool busy() const { return m_pending > 0; }

    // Runs `work` on the worker thread, then `done` with its result on the window thread. A
    // result whose status failed is reported (jobFailed) before `done` sees it: every job's
    // failure reaches the user, once, without each caller having to remember.
    template <class Result>
    void post(const QString& caption, std::function<Result(Core&)> work, std::function<void(Result)> done)
    {
        enqueue(caption, [this, work = std::move(work), done = std::move(done)](Core& core) {
            auto result = std::make_shared<Result>(work(core));
            return std::function<void()>([this, done, result] {
                if (const db::Status* status = jobStatus(*result); status && !status->ok())
                    emit jobFailed(status->message());
                if (done)
                    done(std::move(*result));
            });
        });
    }
    void post(const QString& caption, std::function<void(Core&)> work, std::function<void()> done = {});

    // Drops the jobs that have not started; the running one ends at its next item.
    void cancel();
    // Cancels, answers a waiting question with its safest button, and closes the session on
    // the worker thread after `last`; `stopped` follows. Returns at once: the window thread
    // never waits for a job. Nothing runs afterwards.
    void shutDown(std::function<void(app::Session&)> last = {});
    // Whether the worker thread has ended (after shutDown).
    bool isStopped() const { return m_thread.isFinished(); }

signals:
    // A job started while none ran (with its caption), or the last one ended.
    void busyChanged(bool busy, const QString& caption);
    // A job's result said that it failed; the message is for the user.
    void jobFailed(const QString& message);
    // The worker thread ended after shutDown: the session is closed.
    void stopped();

private:
    using Job = std::function<std::function<void()>(Core&)>;
    void enqueue(const QString& caption, Job job);
    Core& core();

    JobFeedback m_feedback;
    std::unique_ptr<app::Session> m_session;
    std::function<providers::CatalogueConfig()> m_config; // worker thread only
    QString m_dataFolder;
    std::unique_ptr<Core> m_core; // worker thread only
    QThread m_thread;
    QObject* m_home = nullptr; // lives on the worker thread; jobs are queued to it
    std::atomic<int> m_generation = 0;
    int m_pending = 0; // window thread only
    bool m_stopped = false;
};

} // namespace kelvo::ui
