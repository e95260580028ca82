/*
 * Converts the path to UTF-8, then copies its char8_t units into plain chars.
 */
#include "path_text.h"

std::string path_text(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
}
