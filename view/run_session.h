#pragma once
// The verification run as the window's dialogs share it: the run itself (run/), its steady
// clock, and the countdown of the zero or capture being averaged. Every dialog that works on the run
// acts through this object and learns from its signals what happened, whichever dialog started it.

#include "adjustment_run.h"
#include "verification_run.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>

class QTimer;

/// Owned by the main window, made when a dialog first needs the run. GUI thread.
class RunSession : public QObject {
    Q_OBJECT

public:
    /// `directory`: where the run's record and reports go; empty for the working directory.
    RunSession(const Settings& settings, std::filesystem::path directory, QObject* parent = nullptr);

    [[nodiscard]] const VerificationRun& run() const { return run_; }
    /// The alignment adjustment on this run.
    [[nodiscard]] const AdjustmentRun& adjustment() const { return adjustment_; }
    [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }
    /// The time now, as the run takes it.
    [[nodiscard]] RunClock now() const;

    void set_subject(RunSubject subject) { run_.set_subject(std::move(subject)); }
    /// The run's plan and criterion (VerificationRun::set_plan, set_criterion), chosen now.
    [[nodiscard]] std::optional<RunOutcome> set_plan(RunPlan plan) { return run_.set_plan(plan, now()); }
    [[nodiscard]] std::optional<RunOutcome> set_criterion(std::size_t index) {
        return run_.set_criterion(index, now());
    }

    /// Start averaging; on success the countdown runs until the averaging ends (averaging_ended).
    [[nodiscard]] RunOutcome start_zero(long long duration_ms, ZeroMode mode = ZeroMode::hanging_free);
    [[nodiscard]] RunOutcome start_capture(CaptureLabel label, long long duration_ms);
    /// The adjustment's captures, averaged as the run's; they end as the run's do (averaging_ended,
    /// kind adjustment), the adjustment's advice renewed.
    [[nodiscard]] RunOutcome start_baseline(long long duration_ms);
    [[nodiscard]] RunOutcome start_after_move(long long duration_ms);
    /// A trial move as typed (AdjustmentRun::trial_move_done).
    [[nodiscard]] RunOutcome trial_move_done(Adjuster adjuster, const QString& amount,
                                             const QString& toward_deg);

    /// Nothing when there was nothing to do; zero_changed follows a cleared zero.
    [[nodiscard]] std::optional<RunOutcome> clear_zero();
    [[nodiscard]] std::optional<RunOutcome> delete_capture(std::size_t index);

    /// The run rebuilt from the record at `path` (reopen_run), `version` the program's; on success the
    /// zero and the captures change (zero_changed, captures_changed).
    /// With `read_only_reason`, rebuilt read only for that reason, its file untouched.
    [[nodiscard]] RunOutcome reopen(const std::filesystem::path& path, const std::string& version,
                                    const std::optional<std::string>& read_only_reason = std::nullopt);

    /// One complete frame as the amplifier delivered it, oldest first.
    void frame_read(const ChannelMap& raw);
    /// The display stopped for good; an averaging under way ends refused (averaging_ended).
    void display_stopped(const QString& reason);

Q_SIGNALS:
    /// The averaging under way ended: taken, refused, or cut short. `kind` is what was averaged.
    void averaging_ended(VerificationRun::Averaging kind, const RunOutcome& outcome);
    /// A step of the countdown while averaging, for the texts that show what is left.
    void counting_down();
    /// The zero now in force, channel to offset; empty when cleared.
    void zero_changed(const ChannelMap& zero);
    /// A capture was deleted, or the run was rebuilt from its record (the probe's own bending may come
    /// from other captures now).
    void captures_changed();

private:
    void count_down();
    void end(VerificationRun::Averaging kind, const RunOutcome& outcome);
    /// Starts the countdown when `outcome` started an averaging.
    RunOutcome counting(const RunOutcome& outcome);

    std::filesystem::path directory_;
    VerificationRun run_;
    AdjustmentRun adjustment_{run_};
    QElapsedTimer clock_;
    QTimer* countdown_;
};
