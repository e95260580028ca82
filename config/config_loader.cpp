/*
 * Picks one of two candidate paths, reads that file whole into memory and hands the text to the
 * YAML parser. Failures to read and failures to parse both travel as ConfigParseError until
 * load_config wraps them, together with the path, into a ConfigLoadError. load_config_or_exit
 * turns that last error into a report and the end of the process.
 */
#include "config_loader.h"

#include "path_text.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A configuration is a few kilobytes; the cap keeps a device file or a mistaken link from
// being read without end.
constexpr std::size_t MAX_FILE_BYTES = 16u * 1024u * 1024u;

[[nodiscard]] std::string read_file(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        throw ConfigParseError("cannot read the file: it is a directory");
    }
    // When the status cannot be read, ec is set and this check is skipped; the attempt to open the
    // file then supplies the reason.
    if (!ec && !fs::is_regular_file(status)) {
        throw ConfigParseError("cannot read the file: it is not a regular file");
    }
    // Cleared first so that a value left by an earlier call is not reported as the cause.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int error = errno;
        throw ConfigParseError("cannot open the file: " + (error != 0 ? std::generic_category().message(error)
                                                                      : std::string("unknown reason")));
    }
    std::string content;
    char chunk[65536];
    // The last, short read puts the stream in a failed state but still delivers bytes, so gcount
    // decides: 70,000 bytes arrive as 65,536, then 4,464, then 0, which ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        content.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (content.size() > MAX_FILE_BYTES) {
            throw ConfigParseError("the file is larger than " +
                                   std::to_string(MAX_FILE_BYTES / (1024 * 1024)) + " MiB");
        }
    }
    // Reaching the end sets only the end and fail flags; the bad flag means a real read error, so
    // the content may be incomplete.
    if (in.bad()) {
        throw ConfigParseError("reading the file failed");
    }
    return content;
}

[[nodiscard]] std::string load_failure(const fs::path& path, const std::string& error) {
    return "Failed to load configuration file:\n" + path_text(path) + "\n\nError:\n" + error + "\n";
}

} // namespace

std::optional<fs::path> config_file_path(const BaseDirs& dirs) {
    const fs::path external = dirs.executable_dir / CONFIG_FILENAME;
    const fs::path internal = dirs.resource_dir / CONFIG_FILENAME;
    std::error_code ec;
    if (fs::exists(external, ec))
        return external;
    if (fs::exists(internal, ec))
        return internal;
    return std::nullopt;
}

ConfigValue load_config(const BaseDirs& dirs) {
    const std::optional<fs::path> found = config_file_path(dirs);
    if (!found) {
        const fs::path external = dirs.executable_dir / CONFIG_FILENAME;
        const fs::path internal = dirs.resource_dir / CONFIG_FILENAME;
        throw ConfigLoadError("Configuration file not found.\nSearched locations:\n- " + path_text(external) +
                              "\n- " + path_text(internal) + "\n");
    }
    const fs::path& chosen = *found;
    try {
        return parse_config_text(read_file(chosen));
    } catch (const ConfigParseError& e) {
        throw ConfigLoadError(load_failure(chosen, e.what()));
    } catch (const std::bad_alloc&) {
        throw ConfigLoadError(load_failure(chosen, "out of memory"));
    }
}

void write_to_standard_error(const std::string& text) {
    std::cerr << text << std::flush;
}

ConfigValue load_config_or_exit(const BaseDirs& dirs, ConfigFailureReport report) {
    try {
        return load_config(dirs);
    } catch (const ConfigLoadError& e) {
        report(e.what());
        // std::exit does not unwind the stack, so objects local to the callers are not destroyed.
        std::exit(1);
    }
}
