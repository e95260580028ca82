#pragma once
// Names of table cases in test lists, made from the text a case is about, so that `ctest -N` lists the
// same readable names on every build and `ctest -R` can pick a case by what it is.

#include <cctype>
#include <string>
#include <string_view>

/// `text` as a test name: letters, digits and underscores stay, each run of blanks, colons, commas and
/// line breaks between them becomes one underscore, every other character a short word ("-" minus,
/// "." dot, "'" sq, '"' dq, ...); digits alone get an "n" before them. Different texts keep different names as far as a table needs; GoogleTest refuses a
/// table whose names repeat, so a clash shows at once.
[[nodiscard]] inline std::string case_name(std::string_view text) {
    std::string name;
    bool separated = false; // a run of separators since the last character kept
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == ':' || c == ',') {
            separated = true;
            continue;
        }
        if (separated && !name.empty())
            name += '_';
        separated = false;
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') {
            name += c;
            continue;
        }
        switch (c) {
        case '-': name += "minus"; break;
        case '+': name += "plus"; break;
        case '.': name += "dot"; break;
        case '\'': name += "sq"; break;
        case '"': name += "dq"; break;
        case '~': name += "tilde"; break;
        case '!': name += "bang"; break;
        case '[': name += "lb"; break;
        case ']': name += "rb"; break;
        case '{': name += "lc"; break;
        case '}': name += "rc"; break;
        case '?': name += "q"; break;
        case '&': name += "amp"; break;
        case '*': name += "star"; break;
        case '=': name += "eq"; break;
        case '/': name += "slash"; break;
        case '|': name += "bar"; break;
        case '<': name += "lt"; break;
        case '>': name += "gt"; break;
        case '$': name += "dollar"; break;
        case '%': name += "pct"; break;
        case '#': name += "hash"; break;
        case '@': name += "at"; break;
        default: {
            constexpr std::string_view digits = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(c);
            name += 'x';
            name += digits[byte >> 4];
            name += digits[byte & 0xf];
        }
        }
    }
    if (name.empty())
        return "empty";
    // A name of digits alone would read as a case's index in test lists, and CTest would replace it.
    if (name.find_first_not_of("0123456789") == std::string::npos)
        return "n" + name;
    return name;
}

/// The value of a configuration line ("  com_port: 0x10" gives "0x10") as a case name.
[[nodiscard]] inline std::string value_case_name(std::string_view line) {
    const std::size_t colon = line.find(':');
    return case_name(colon == std::string_view::npos ? line : line.substr(colon + 1));
}
