/*
 * Reads bytes as a record under a fixed file name and channel list, checks what came back, then
 * rebuilds a record from the events and reads that too. The two readings must agree event by
 * event. The input's own check chain may be broken, since continuable is required only of the
 * rebuilt text, whose checks are computed afresh.
 */
#include "record_reading_exercise.h"

#include "record_check.h"
#include "record_lines.h"
#include "record_reader.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {
const std::vector<int> CHANNELS = {1, 2, 3, 4, 5, 6, 7, 8};
const std::string FILE_NAME = "alignment_run_20261215_213005.csv";

void require(bool holds, const char* what) {
    if (!holds)
        throw std::logic_error(what);
}

// The events read, written again as the program writes them, with their checks.
std::string written_again(const RecordReading& reading) {
    // The chain starts from the header without its line end and without the check column, which is
    // added to the text only.
    const std::string header(without_line_end(record_header(CHANNELS)));
    std::string text = header + "," + std::string(CHECK_COLUMN) + "\r\n";
    std::string chain = chain_start(header);
    for (const RecordedEvent& e : reading.events) {
        ChainedLine line = chained_line(record_line(e.event, CHANNELS), chain);
        text += line.line;
        // Each line's check seeds the next one, so the events must be written in their order.
        chain = std::move(line.check);
    }
    return text;
}
} // namespace

RecordOutcome exercise_record_reading(std::string_view bytes) {
    const RecordRead read = read_record_text(bytes, FILE_NAME, CHANNELS);
    if (!read.reading) {
        // An empty refusal fails here too, as it lacks the prefix.
        require(read.refusal.starts_with(FILE_NAME + ", line "), "a refusal that doesn't name file and line");
        return RecordOutcome::refused;
    }
    require(read.refusal.empty(), "events and a refusal at once");
    const RecordReading& reading = *read.reading;
    require(reading.whole_size <= bytes.size(), "whole lines beyond the file's end");
    int line = 1;
    for (const RecordedEvent& e : reading.events) {
        require(e.line > line, "events out of the file's line order");
        line = e.line;
    }

    // Written again, the events read back as the same lines, with every check matching.
    const std::string again = written_again(reading);
    const RecordRead reread = read_record_text(again, FILE_NAME, CHANNELS);
    require(reread.reading.has_value(), "events written again are refused");
    require(reread.reading->continuable(), "events written again break the chain");
    require(reread.reading->events.size() == reading.events.size(), "events written again are more or fewer");
    for (std::size_t i = 0; i < reading.events.size(); ++i) {
        require(record_line(reread.reading->events[i].event, CHANNELS) ==
                    record_line(reading.events[i].event, CHANNELS),
                "an event written again reads back otherwise");
        // record_line is given only the event, so the number beside it needs its own comparison.
        require(reread.reading->events[i].capture_number == reading.events[i].capture_number,
                "a capture's number changes when written again");
    }
    return RecordOutcome::read;
}
