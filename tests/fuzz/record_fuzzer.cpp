// libFuzzer entry: arbitrary bytes as a run's record file. A refusal with its message is expected;
// anything else (a crash, a sanitizer report, an exception, a result the reader doesn't promise, a
// hang) is a finding.
#include "record_reading_exercise.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)exercise_record_reading(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
