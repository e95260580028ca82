#pragma once
// The event that says a run was reopened from its record and goes on in it: "reopened <version>",
// with the time and the program version that reopened it (the record reader knows it).

#include "capture.h"
#include "record_lines.h"

#include <string>

/// The event cell's word before the version.
inline constexpr std::string_view REOPENED_EVENT = "reopened";

/// "reopened <version>" at `time`, with the run's subject.
[[nodiscard]] RecordEvent reopened_event(const RunSubject& subject, const std::string& time,
                                         const std::string& version);
