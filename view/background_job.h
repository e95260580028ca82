#pragma once
// The history's work on files, shares and the index (its sync, an import, a check of the files) on a
// thread of its own, so that a slow, stalled or dead share never holds the window. One job at a time;
// it tells where it is (a progress line the window shows), and Cancel gives the window back at once:
// the job is told to stop at its next step, and one still held in a read that hangs (a dead share
// blocks in the kernel) is left to end on its own, its result dropped. The job's result comes back to
// the GUI thread through its event loop, never by waiting; only destroying the object waits, for a
// bounded time, for the threads it started. Made and used on the GUI thread.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

/// What a job's work is handed on its own thread: where to tell its progress, and whether to stop.
class JobSteps {
public:
    struct Shared;
    explicit JobSteps(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    /// Tells the window where the work is ("Checking files… 120 of 5,000 runs") and on which file
    /// (named should it be cancelled there). Returns false once the job is cancelled: the work is to
    /// stop, and whatever it returns is dropped.
    bool step(const QString& line, const QString& file = {});
    [[nodiscard]] bool cancelled() const;

private:
    std::shared_ptr<Shared> shared_;
};

class BackgroundJob : public QObject {
    Q_OBJECT

public:
    /// The work, run on the job's thread: it returns what the GUI thread is to do with its result
    /// (plain data captured by value; nothing of Qt Sql crosses threads).
    using Work = std::function<std::function<void()>(JobSteps& steps)>;

    /// How long destroying the object waits for the threads it started (a job held in a read that
    /// hangs is given up on then: the process may end with it).
    static constexpr int SHUTDOWN_WAIT_MS = 1000;

    explicit BackgroundJob(QObject* parent = nullptr);
    ~BackgroundJob() override;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    /// Starts `work` on a thread of its own, `line` its first progress line; refused (false) while
    /// another job runs.
    bool start(const QString& line, Work work);
    /// Cancels the running job at once; its result is dropped. Returns the file it was on (empty when
    /// none was named, or no job runs).
    QString cancel();

    [[nodiscard]] bool running() const { return current_ != nullptr; }
    /// The running job's progress line; empty when none runs.
    [[nodiscard]] QString line() const;

    /// Waits up to `ms` for every thread this object started, cancelled ones too; true when all ended.
    /// For shutdown and tests: the window's event loop never calls it.
    bool wait_for_threads(int ms);

Q_SIGNALS:
    void progress(const QString& line);
    /// The job ended and its result was handed on (not after a cancel).
    void finished();

    /// The work threw: it ended without a result.
    void failed(const QString& why);

private:
    friend class JobSteps;
    struct Threads;

    void show_progress(const std::shared_ptr<JobSteps::Shared>& job);
    void deliver(const std::shared_ptr<JobSteps::Shared>& job, const std::function<void()>& done,
                 const QString& failure);

    std::shared_ptr<Threads> threads_;
    std::shared_ptr<JobSteps::Shared> current_;
};
