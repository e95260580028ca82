/*
 * Takes bytes through the manifest reader, checks the result, then writes the manifest out and
 * reads it a second time to compare both. A refusal with a reason ends the run early as a normal
 * outcome, while a broken rule leaves through require as an exception. The same overloads build on
 * each other: single figures, lists of plane figures, whole manifests.
 */
#include "manifest_reading_exercise.h"

#include "manifest.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void require(bool holds, const char* what) {
    if (!holds)
        throw std::logic_error(what);
}

// Two figures are the same when both are NaN or both equal.
[[nodiscard]] bool same(double a, double b) {
    // NaN never equals itself, so with == alone a manifest holding a NaN figure would fail the
    // comparison with its own reread copy.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

[[nodiscard]] bool same(const std::vector<PlaneFigure>& a, const std::vector<PlaneFigure>& b) {
    // Equal sizes are settled first because the loop indexes b by a's length. Order counts: the
    // same planes listed in another order are different.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].plane != b[i].plane || !same(a[i].percent, b[i].percent) ||
            !same(a[i].expanded, b[i].expanded))
            return false;
    return true;
}

[[nodiscard]] bool same(const Manifest& a, const Manifest& b) {
    const RunSummary& r = a.run;
    const RunSummary& s = b.run;
    return a.saved_by == b.saved_by && a.files == b.files && r.machine == s.machine && r.date == s.date &&
           r.operator_name == s.operator_name && r.probe_serial == s.probe_serial &&
           r.calibration_due == s.calibration_due && r.plan == s.plan && r.criterion == s.criterion &&
           same(r.limit_percent, s.limit_percent) && r.verdict == s.verdict && same(r.worst, s.worst) &&
           same(r.as_found, s.as_found) && same(r.as_left, s.as_left);
}

} // namespace

ManifestOutcome exercise_manifest_reading(std::string_view bytes) {
    // The size is passed explicitly, so zero bytes inside the input reach the reader instead of
    // ending it early.
    const ManifestRead read =
        read_manifest_json(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!read.manifest) {
        require(!read.refusal.empty(), "a refusal without its reason");
        return ManifestOutcome::refused;
    }
    require(read.refusal.empty(), "a manifest and a refusal at once");
    const Manifest& manifest = *read.manifest;
    require(!manifest.run.machine.empty() && !manifest.run.date.empty(),
            "a manifest without its machine or date");
    for (const ManifestFile& f : manifest.files) {
        // A listed name is a file of the machine's folder: Check files and Open PDF join it to the folder.
        require(!f.name.empty() && f.name != "." && f.name != "..", "a file name that is no name");
        // The length 4 keeps the zero byte in the searched set; without it the literal would end
        // after the colon.
        require(f.name.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos,
                "a file name that is a path");
        require(f.size >= 0, "a negative file size");
    }

    // Written again as the history writes manifests, it reads back as itself.
    const ManifestRead again = read_manifest_json(manifest_json(manifest));
    require(again.manifest.has_value(), "a manifest written again is refused");
    require(same(*again.manifest, manifest), "a manifest written again reads back otherwise");
    return ManifestOutcome::read;
}
