#include "config_loader.h"

#include "document_builder.h"
#include "yaml_text_check.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A configuration is a few kilobytes; the cap keeps a device file or a mistaken link from
// being read without end.
constexpr std::size_t max_file_bytes = 16u * 1024u * 1024u;

[[nodiscard]] std::string path_text(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

[[nodiscard]] std::string read_file(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        throw ConfigParseError("cannot read the file: it is a directory");
    }
    if (!ec && !fs::is_regular_file(status)) {
        throw ConfigParseError("cannot read the file: it is not a regular file");
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int error = errno;
        throw ConfigParseError("cannot open the file: " + (error != 0 ? std::generic_category().message(error)
                                                                      : std::string("unknown reason")));
    }
    std::string content;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        content.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (content.size() > max_file_bytes) {
            throw ConfigParseError("the file is larger than " +
                                   std::to_string(max_file_bytes / (1024 * 1024)) + " MiB");
        }
    }
    if (in.bad()) {
        throw ConfigParseError("reading the file failed");
    }
    return content;
}

[[nodiscard]] std::string load_failure(const fs::path& path, const std::string& error) {
    return "Failed to load configuration file:\n" + path_text(path) + "\n\nError:\n" + error + "\n";
}

} // namespace

ConfigValue parse_config_text(std::string_view utf8_text) {
    if (const std::optional<std::string> problem = find_text_problem(utf8_text)) {
        throw ConfigParseError(*problem);
    }
    std::istringstream in{std::string(utf8_text)};
    DocumentBuilder builder;
    try {
        YAML::Parser parser(in);
        if (parser.HandleNextDocument(builder)) {
            // Only looks for a second document: the builder refuses it as it begins.
            (void)parser.HandleNextDocument(builder);
        }
    } catch (const YAML::DeepRecursion& e) {
        throw ConfigParseError(mark_prefix(e.mark) + "collections are nested too deeply");
    } catch (const YAML::Exception& e) {
        throw ConfigParseError(mark_prefix(e.mark) + e.msg);
    }
    if (!builder.root().truthy()) {
        return ConfigValue::mapping({});
    }
    return builder.root();
}

ConfigValue load_config(const BaseDirs& dirs) {
    const fs::path external = dirs.executable_dir / CONFIG_FILENAME;
    const fs::path internal = dirs.resource_dir / CONFIG_FILENAME;
    std::error_code ec;
    fs::path chosen;
    if (fs::exists(external, ec)) {
        chosen = external;
    } else if (fs::exists(internal, ec)) {
        chosen = internal;
    } else {
        throw ConfigLoadError("Configuration file not found.\nSearched locations:\n- " + path_text(external) +
                              "\n- " + path_text(internal) + "\n");
    }
    try {
        return parse_config_text(read_file(chosen));
    } catch (const ConfigParseError& e) {
        throw ConfigLoadError(load_failure(chosen, e.what()));
    } catch (const std::bad_alloc&) {
        throw ConfigLoadError(load_failure(chosen, "out of memory"));
    }
}

ConfigValue load_config_or_exit(const BaseDirs& dirs) {
    try {
        return load_config(dirs);
    } catch (const ConfigLoadError& e) {
        std::cerr << e.what() << std::flush;
        std::exit(1);
    }
}
