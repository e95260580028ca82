#pragma once
// The verdict's sentences in plain text, as every part of the report states them: the acceptance
// verdict with its criterion, worst figure and plan, and the worst class over the captures and that of
// the machine bending, each with where it was and what it was judged on. `unit` is the strain unit
// after each strain ("1600 µε"); empty, the strains stand bare.

#include "run_report.h"

#include <string>

/// "percent bending 4.45 % at axial strain 1600 against the percent table" (or "bending magnitude ...
/// against the small-strain table"), with " (no row holds it)" when out of class. Six significant
/// digits rather than the tables' two decimals, so that a measure just above a limit (5.00025 % against
/// 5) reads as above it.
[[nodiscard]] std::string judged_on_text(const ClassJudgement& judgement, const std::string& unit = {});

/// "Worst class over all captures and planes: Class 10, capture 3, plane B, judged on ...", or
/// "Worst class over all captures and planes: no captures."
[[nodiscard]] std::string worst_capture_text(const Verdict& verdict, const std::string& unit = {});

/// "Worst class of the machine bending: Class 10, load 10 kN, plane A, pair 0/180, judged on ...", or
/// "Worst class of the machine bending: no complete pair."
[[nodiscard]] std::string worst_machine_text(const Verdict& verdict, const std::string& unit = {});

/// "Static tests, ductile metals: machine bending at most 10.00 % by the vector magnitude, judged from
/// an axial strain of 1000 µε".
[[nodiscard]] std::string criterion_text(const AcceptanceCriterion& criterion, const std::string& unit);

/// "5.12 % ± 0.09 % (expanded uncertainty, k = 2) by the vector magnitude, at load 10 kN, plane A, pair
/// 0/180, axial strain 1599.88 µε", "(uncertainty not known)" in place of an unknown one, with
/// "; decided on 5.21 %" under the guard band; "none at the criterion's axial strain" without one.
[[nodiscard]] std::string worst_figure_text(const AcceptanceVerdict& verdict, const std::string& unit);

/// "2; 2 below the criterion's axial strain, not judged".
[[nodiscard]] std::string figures_judged_text(const AcceptanceVerdict& verdict);

/// "Free: complete", "0°, 90°, 180°, 270°: incomplete, missing 5 kN: no 90° capture".
[[nodiscard]] std::string plan_state_text(const PlanMatrix& plan);

/// "Against the criterion Fatigue tests (at most 5.00 % by the vector magnitude, from an axial strain
/// of 1000 µε), under simple acceptance: FAIL."
[[nodiscard]] std::string acceptance_text(const AcceptanceVerdict& verdict, const std::string& unit);

/// "Class 10 (worst class of the machine bending)", or "no complete pair".
[[nodiscard]] std::string machine_class_text(const Verdict& verdict);
