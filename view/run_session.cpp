/*
 * Puts a clock and a timer round the run and turns its outcomes into signals. A start that isn't
 * refused sets the countdown going; its ticks ask the run whether the averaging is due, and end()
 * stops the timer and reports the result. The adjustment works on the same run, so its averagings
 * share this timer and this ending.
 */
#include "run_session.h"

#include "run_reopening.h"

#include <QDateTime>
#include <QTimer>

namespace {
// Due times are checked at this interval: an averaging due at 5030 ms ends at the tick near 5100.
constexpr int COUNTDOWN_MS = 100;
} // namespace

RunSession::RunSession(const Settings& settings, std::filesystem::path directory, QObject* parent)
    : QObject(parent), directory_(std::move(directory)), run_(settings, directory_),
      countdown_(new QTimer(this)) {
    clock_.start();
    countdown_->setInterval(COUNTDOWN_MS);
    connect(countdown_, &QTimer::timeout, this, &RunSession::count_down);
}

RunClock RunSession::now() const {
    return {clock_.elapsed(),
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString()};
}

RunOutcome RunSession::start_zero(long long duration_ms, ZeroMode mode) {
    return counting(run_.start_zero(now(), duration_ms, mode));
}

RunOutcome RunSession::start_capture(CaptureLabel label, long long duration_ms) {
    return counting(run_.start_capture(std::move(label), now(), duration_ms));
}

// A refused start leaves the timer alone, so an averaging already under way keeps its countdown.
RunOutcome RunSession::counting(const RunOutcome& outcome) {
    if (!outcome.refused)
        countdown_->start();
    return outcome;
}

RunOutcome RunSession::start_baseline(long long duration_ms) {
    return counting(adjustment_.start_baseline(now(), duration_ms));
}

RunOutcome RunSession::start_after_move(long long duration_ms) {
    return counting(adjustment_.start_after_move(now(), duration_ms));
}

RunOutcome RunSession::trial_move_done(Adjuster adjuster, const QString& amount, const QString& toward_deg) {
    return adjustment_.trial_move_done(adjuster, amount.toStdString(), toward_deg.toStdString(), now());
}

std::optional<RunOutcome> RunSession::clear_zero() {
    std::optional<RunOutcome> outcome = run_.clear_zero(now());
    if (outcome && outcome->zero_changed)
        emit zero_changed({});
    return outcome;
}

std::optional<RunOutcome> RunSession::delete_capture(std::size_t index) {
    std::optional<RunOutcome> outcome = run_.delete_capture(index, now());
    if (outcome)
        emit captures_changed();
    return outcome;
}

RunOutcome RunSession::reopen(const std::filesystem::path& path, const std::string& version,
                              const std::optional<std::string>& read_only_reason) {
    const RunOutcome outcome = reopen_run(path, run_, adjustment_, version, now(), read_only_reason);
    if (!outcome.refused) {
        // Sent even when the record holds no zero, then as an empty map, so listeners don't keep
        // the offsets of the run before.
        emit zero_changed(run_.zero() ? run_.zero()->offsets : ChannelMap{});
        emit captures_changed();
    }
    return outcome;
}

void RunSession::frame_read(const ChannelMap& raw) {
    run_.frame_read(raw);
}

void RunSession::display_stopped(const QString& reason) {
    // Read before the call below, which may end the averaging and with it the kind reported here.
    const VerificationRun::Averaging kind = run_.averaging();
    if (const std::optional<RunOutcome> outcome = run_.display_stopped(reason.toStdString()))
        end(kind, *outcome);
}

void RunSession::count_down() {
    const VerificationRun::Averaging kind = run_.averaging();
    if (const std::optional<RunOutcome> outcome = run_.finish_if_due(now()))
        end(kind, *outcome);
    else
        emit counting_down();
}

void RunSession::end(VerificationRun::Averaging kind, const RunOutcome& ended) {
    // Stopped before the signals go out, so a slot that starts the next averaging keeps its
    // countdown.
    countdown_->stop();
    const RunOutcome outcome =
        kind == VerificationRun::Averaging::adjustment ? adjustment_.averaging_ended(ended, now()) : ended;
    // Goes out before averaging_ended, whose slots can then count on the new zero having been
    // announced.
    if (outcome.zero_changed)
        emit zero_changed(run_.zero() ? run_.zero()->offsets : ChannelMap{});
    emit averaging_ended(kind, outcome);
}
