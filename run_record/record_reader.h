#pragma once
// Reading a run's record back: its header, its channels and its events, each with the line it stands
// on and its check, or a refusal that names the file, the line and the reason. Reading changes nothing
// in the file. What a record holds is described in docs/verification.md ("The run record", "The check
// column").
//
// The file is read line by line, never held whole: what reading costs beyond the events it gives is
// one line, and a line longer than any the program writes (64 KiB) is refused with its number, torn or
// not. Only a regular file is read (record_source.h); a UTF-8 byte-order mark before the header (a
// spreadsheet writes one) is passed over.
//
// A record is refused when it is no run record, is of other channels than the configuration's, or
// holds a line the program can't take for one of its events (another width than the header's, a
// number that isn't one, an unknown event, an event out of order) or could never have written (a
// count of frames below 0, a mean or zero that is not finite, a spread below 0 or not finite where the
// mean is worth two frames or more, an orientation other than 0, 90, 180 or 270). Whether a capture's
// figures follow from its means needs the section map: recorded_figures.h. A "reopened" line may stand
// right after the header (a record of its header alone, reopened). A last line cut short (no line
// end: the program stopped while writing it) is left out with a note. A check that no longer matches
// still gives the events, with the first line that doesn't match: such a record can be read, not
// continued. Records of the earlier columns (no plan, criterion and check) are read as well, with the
// columns they lack named (the first version had no plan, criterion and check; the second no effective
// frame counts).

#include "record_lines.h"
#include "record_source.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One event read back, with where it stood.
struct RecordedEvent {
    int line = 0; ///< the file's line it starts on; the header is line 1
    RecordEvent event;
    std::string check; ///< its check cell; empty in a record without the check column
    /// A capture's number (1, 2, 3 ... in the order the record holds them); for "delete N", N; 0 for
    /// every other event.
    int capture_number = 0;
    std::string version; ///< for "reopened <version>": the program version that reopened the run
};

/// A record as read.
struct RecordReading {
    std::vector<std::string> header;   ///< the header's column names, as in the file
    std::vector<int> channels;         ///< the record's channels, ascending
    std::vector<RecordedEvent> events; ///< empty when they were handed to an EventSink
    /// The columns of the program's record that the file lacks: "plan", "criterion", "check" and each
    /// "ch<N>_n_eff" (the first version), or the "ch<N>_n_eff" alone (the second): it was written by an
    /// earlier version, and whatever those cells would say is the caller's default.
    std::vector<std::string> absent_columns;
    /// The line left out because it was cut short; 0 when none was.
    int torn_line = 0;
    /// The file's size up to the end of the last whole line: where a continued record goes on.
    std::size_t whole_size = 0;
    /// The first line whose check doesn't match the lines before it; 0 when the chain holds (or the
    /// record has no check column).
    int chain_broken_line = 0;
    /// The check of the last line used; empty without the check column or without events.
    std::string last_check;
    /// What the reader left out or found, one sentence each, naming the file and the line.
    std::vector<std::string> notes;

    /// Whether a run can go on in this record: every check matches.
    [[nodiscard]] bool continuable() const { return chain_broken_line == 0; }
    [[nodiscard]] bool lacks(std::string_view column) const;
    /// Written by an earlier version of the program: some of its columns are absent.
    [[nodiscard]] bool earlier_version() const { return !absent_columns.empty(); }
};

/// The record, or why not.
struct RecordRead {
    std::optional<RecordReading> reading; ///< empty when refused
    std::string refusal;                  ///< "<file>, line <n>: <reason>"; empty when read
};

/// Where the reader hands each event as soon as it is read, in the file's order. It returns why the
/// event can't be taken ("<file>, line <n>: <reason>"), which ends the reading with that refusal, or
/// nothing to read on. Events handed on are not kept: a run rebuilt this way holds its record's events
/// once, in the run, whatever the record's length.
using EventSink = std::function<std::optional<std::string>(RecordedEvent&&)>;

/// Reads the record file at `path` for a configuration of `channels` (in any order, repeats allowed,
/// as the header takes them). A file that can't be read is refused without a line: "<file>: can't be
/// read: <the reason>." ("permission denied", "it is a directory", "it is not a regular file").
[[nodiscard]] RecordRead read_record(const std::filesystem::path& path, const std::vector<int>& channels);
/// The same, each event handed to `take` instead of kept in RecordReading::events.
[[nodiscard]] RecordRead read_record(const std::filesystem::path& path, const std::vector<int>& channels,
                                     const EventSink& take);
/// Reads a record from `source`; `file` is how the messages name it. Events go to `take` when given,
/// else into RecordReading::events.
[[nodiscard]] RecordRead read_record_from(RecordSource& source, const std::string& file,
                                          const std::vector<int>& channels, const EventSink& take = {});

/// Reads a record's whole text; `file` is how the messages name it.
[[nodiscard]] RecordRead read_record_text(std::string_view text, const std::string& file,
                                          const std::vector<int>& channels);
