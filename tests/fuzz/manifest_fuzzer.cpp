// libFuzzer entry: arbitrary bytes as a manifest of the history folder. A refusal with its reason is
// expected; anything else (a crash, a sanitizer report, an exception, a result the reader doesn't
// promise, a hang) is a finding.
#include "manifest_reading_exercise.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)exercise_manifest_reading(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
