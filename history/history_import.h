#pragma once
// Importing a folder of records and reports that this or an earlier version wrote, each run copied
// into the history as a save would: a report (its PDF, CSV and workbook, by their stem) with the record
// of its run (the record in the folder that started last before the report was saved), and a record
// without a report on its own. The summary is what the files let read: machine, operator, probe, plan
// and criterion from the record (read_record), the worst machine bending per plane from the report's
// CSV (by the record's criterion where it is one of `criteria`: its measure's column, only the rows at
// its axial strain or more; else every complete row's vector magnitude); the verdict, which only the PDF and
// the workbook state, is "not stated". A file that can't be read is listed with the reason, never left out
// silently.

#include "acceptance_criterion.h"
#include "history_store.h"

#include <filesystem>
#include <string>
#include <vector>

/// What became of one file of the folder.
struct ImportedFile {
    std::filesystem::path path;
    bool kept = false;
    std::string words; ///< "kept in <folder>", or "unreadable: <reason>"
};

/// The verdict of an imported run, whose files don't state it in a form the history reads.
inline constexpr const char* VERDICT_NOT_STATED = "not stated";

/// Imports every record and report directly in `folder` into `store`. `channels`, `criteria`: the
/// configuration's.
[[nodiscard]] std::vector<ImportedFile> import_folder(const HistoryStore& store,
                                                      const std::filesystem::path& folder,
                                                      const std::vector<int>& channels,
                                                      const std::vector<AcceptanceCriterion>& criteria);
