#include "background_job.h"

#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

// One job's state, shared by its thread and the GUI thread; outlives either.
struct JobSteps::Shared {
    std::mutex mutex;
    BackgroundJob* receiver = nullptr; ///< null once the job is cancelled or its object is gone
    std::atomic<bool> cancelled{false};
    QString line;
    QString file;
    bool progress_posted = false; ///< a progress event is on its way: the next steps only update it
};

// The threads an object started, cancelled ones too; outlives the object.
struct BackgroundJob::Threads {
    std::mutex mutex;
    std::condition_variable ended;
    int live = 0;
};

bool JobSteps::step(const QString& line, const QString& file) {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->cancelled)
        return false;
    shared_->line = line;
    shared_->file = file;
    // One event at a time: a check of 20,000 files posts as many as the window takes, not 20,000.
    if (!shared_->progress_posted && shared_->receiver != nullptr) {
        shared_->progress_posted = true;
        BackgroundJob* receiver = shared_->receiver;
        QMetaObject::invokeMethod(
            receiver, [receiver, shared = shared_] { receiver->show_progress(shared); },
            Qt::QueuedConnection);
    }
    return true;
}

bool JobSteps::cancelled() const {
    return shared_->cancelled;
}

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent), threads_(std::make_shared<Threads>()) {}

BackgroundJob::~BackgroundJob() {
    (void)cancel();
    (void)wait_for_threads(SHUTDOWN_WAIT_MS);
}

bool BackgroundJob::start(const QString& line, Work work) {
    if (current_ != nullptr)
        return false;
    auto shared = std::make_shared<JobSteps::Shared>();
    shared->receiver = this;
    shared->line = line;
    {
        const std::lock_guard lock(threads_->mutex);
        ++threads_->live;
    }
    try {
        std::thread([shared, threads = threads_, work = std::move(work)]() mutable {
            JobSteps steps(shared);
            std::function<void()> done;
            QString failure;
            try {
                done = work(steps);
            } catch (const std::exception& e) {
                failure = QString::fromLocal8Bit(e.what());
            }
            work = {};
            {
                // Posted under the lock, so that a cancel or the object's end can't come between the
                // check and the posting; an event posted to an object that is then destroyed is dropped.
                const std::lock_guard lock(shared->mutex);
                if (BackgroundJob* receiver = shared->receiver; receiver != nullptr && !shared->cancelled)
                    QMetaObject::invokeMethod(
                        receiver,
                        [receiver, shared, done = std::move(done), failure] {
                            receiver->deliver(shared, done, failure);
                        },
                        Qt::QueuedConnection);
            }
            done = {};
            {
                const std::lock_guard lock(threads->mutex);
                --threads->live;
            }
            threads->ended.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        {
            const std::lock_guard lock(threads_->mutex);
            --threads_->live;
        }
        Q_EMIT failed(QString::fromLocal8Bit(e.what()));
        return false;
    }
    current_ = std::move(shared);
    Q_EMIT progress(line);
    return true;
}

QString BackgroundJob::cancel() {
    if (current_ == nullptr)
        return {};
    QString file;
    {
        const std::lock_guard lock(current_->mutex);
        current_->cancelled = true;
        current_->receiver = nullptr;
        file = current_->file;
    }
    current_.reset();
    return file;
}

QString BackgroundJob::line() const {
    if (current_ == nullptr)
        return {};
    const std::lock_guard lock(current_->mutex);
    return current_->line;
}

bool BackgroundJob::wait_for_threads(int ms) {
    std::unique_lock lock(threads_->mutex);
    return threads_->ended.wait_for(lock, std::chrono::milliseconds(ms),
                                    [this] { return threads_->live == 0; });
}

void BackgroundJob::show_progress(const std::shared_ptr<JobSteps::Shared>& job) {
    QString line;
    {
        const std::lock_guard lock(job->mutex);
        job->progress_posted = false;
        line = job->line;
    }
    if (job == current_)
        Q_EMIT progress(line);
}

void BackgroundJob::deliver(const std::shared_ptr<JobSteps::Shared>& job, const std::function<void()>& done,
                            const QString& failure) {
    if (job != current_)
        return;
    current_.reset();
    if (!failure.isEmpty()) {
        Q_EMIT failed(failure);
        return;
    }
    if (done)
        done();
    Q_EMIT finished();
}
