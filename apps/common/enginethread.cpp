/*
 * Runs every engine job on one worker thread. The constructor starts the thread and queues opening
 * the dictionary as the first job, so every later job sees handle_ already set or still null.
 * post() queues work on worker_, which lives on that thread, so jobs run one at a time in the
 * order posted. begin() and finish() count unfinished jobs on the owner's thread and signal
 * busyChanged only when the count leaves zero or returns to it.
 */
#include "enginethread.h"

namespace mirvek::apps {

EngineThread::EngineThread(QString dictionary, QObject *parent)
    : QObject(parent), dictionary_(std::move(dictionary)), worker_(new QObject) {
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
    run(
        [this](mirvek_ime *) {
            Opened opened = openDictionary(dictionary_);
            handle_ = std::move(opened.handle);
            return opened.problem;
        },
        [this](const QString &problem) { Q_EMIT opened(problem); });
}

EngineThread::~EngineThread() {
    // Setting the cancel flag first lets a running job stop early. Then wait() blocks until the
    // thread ends, so handle_ is freed only after no job uses it.
    cancel();
    thread_.quit();
    thread_.wait();
    // The handle is freed here, after its thread has stopped using it.
}

void EngineThread::reportProgress(qint64 done, qint64 total) {
    // Queued to this object, so progress is emitted on the owner's thread even though jobs call
    // this from the worker thread.
    QMetaObject::invokeMethod(
        this, [this, done, total] { Q_EMIT progress(done, total); }, Qt::QueuedConnection);
}

void EngineThread::post(std::function<void()> work) {
    QMetaObject::invokeMethod(
        worker_,
        [this, work = std::move(work)] {
            // Clearing the flag as each job starts means a Stop aimed at an earlier job does not
            // cancel this one.
            cancelled_ = false;
            work();
        },
        Qt::QueuedConnection);
}

void EngineThread::begin() {
    if (pending_++ == 0) {
        Q_EMIT busyChanged(true);
    }
}

void EngineThread::finish() {
    if (--pending_ == 0) {
        Q_EMIT busyChanged(false);
    }
}

} // namespace mirvek::apps
