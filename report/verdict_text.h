#pragma once
// The verdict's lines in plain text, as the report states them: the worst class over the captures and
// that of the machine bending, each with where it was and what it was judged on.

#include "run_report.h"

#include <string>

/// "percent bending 4.45 % at axial strain 1600 against the percent table" (or "bending magnitude ...
/// against the small-strain table"), with " (no row holds it)" when out of class. Six significant
/// digits rather than the tables' two decimals, so that a measure just above a limit (5.00025 % against
/// 5) reads as above it.
[[nodiscard]] std::string judged_on_text(const ClassJudgement& judgement);

/// "Worst class over all captures and planes: Class 10, capture 3, plane B, judged on ...", or
/// "Worst class over all captures and planes: no captures."
[[nodiscard]] std::string worst_capture_text(const Verdict& verdict);

/// "Worst class of the machine bending: Class 10, load 10 kN, plane A, pair 0/180, judged on ...", or
/// "Worst class of the machine bending: no complete pair."
[[nodiscard]] std::string worst_machine_text(const Verdict& verdict);
