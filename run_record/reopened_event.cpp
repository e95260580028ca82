/*
 * Fills only an event's time, text and subject; version "1.2" gives the text "reopened 1.2".
 */
#include "reopened_event.h"

RecordEvent reopened_event(const RunSubject& subject, const std::string& time, const std::string& version) {
    RecordEvent event;
    event.time = time;
    event.event = std::string(REOPENED_EVENT) + " " + version;
    event.subject = subject;
    return event;
}
