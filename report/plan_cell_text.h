#pragma once
// One plan cell's words, as the dialog's plan matrix and the report's plan table both show them.

#include "run_plan.h"

#include <string>

/// "captured (5)" (the latest capture's number), also where the plan doesn't ask for the position;
/// "missing"; empty where nothing is asked for or captured.
[[nodiscard]] std::string plan_cell_text(const PlanCell& cell);
