// libFuzzer entry: arbitrary bytes as the configuration file's content. Only the documented errors of
// parsing and settings are expected; anything else (a crash, a sanitizer report, another exception, a
// broken channel list, a hang) is a finding.
#include "config_path_exercise.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)exercise_config_path(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
