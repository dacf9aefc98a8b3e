#pragma once
// An engine handle on a thread of its own. A handle serves one thread at a
// time, and long work (an import, a search over the whole dictionary) must
// not freeze the window: every use of the handle is a job run here, in the
// order given, whose result comes back on the window's thread.
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "engine.h"

namespace mirvek::apps {

class EngineThread : public QObject {
    Q_OBJECT
public:
    // Opens `dictionary` on the thread; opened() tells how that went.
    explicit EngineThread(QString dictionary, QObject *parent = nullptr);
    ~EngineThread() override;

    const QString &dictionary() const { return dictionary_; }
    bool busy() const { return pending_ > 0; }

    // Runs job(handle) on the engine's thread (the handle is null when the
    // dictionary could not be opened) and then done(result) on this object's.
    template <typename Job, typename Done>
    void run(Job job, Done done) {
        using Result = decltype(job(static_cast<mirvek_ime *>(nullptr)));
        begin();
        post([this, job = std::move(job), done = std::move(done)]() mutable {
            auto result = std::make_shared<Result>(job(handle_.get()));
            QMetaObject::invokeMethod(
                this,
                [this, result, done = std::move(done)]() mutable {
                    done(std::move(*result));
                    finish();
                },
                Qt::QueuedConnection);
        });
    }

    // Asks the running job to stop at its next check.
    void cancel() { cancelled_ = true; }
    // For jobs: whether cancel() was called since the job began.
    bool cancelled() const { return cancelled_; }
    // For jobs: reports progress from the engine's thread.
    void reportProgress(qint64 done, qint64 total);

Q_SIGNALS:
    void opened(const QString &problem);
    void busyChanged(bool busy);
    void progress(qint64 done, qint64 total);

private:
    void post(std::function<void()> work);
    void begin();
    void finish();

    QString dictionary_;
    QThread thread_;
    QObject *worker_; // lives on thread_; owns nothing
    Handle handle_;   // touched on thread_ only
    std::atomic<bool> cancelled_{false};
    int pending_ = 0;
};

} // namespace mirvek::apps
