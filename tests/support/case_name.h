#pragma once
// Names of table cases in test lists, made from the text a case is about, so that `ctest -N` lists the
// same readable names on every build and `ctest -R` can pick a case by what it is.

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

/// The words that stand for characters other than letters, digits and separators in case names.
inline constexpr std::pair<char, std::string_view> SYMBOL_WORDS[] = {
    {'-', "minus"}, {'+', "plus"},   {'.', "dot"}, {'\'', "sq"},   {'"', "dq"},  {'~', "tilde"},
    {'!', "bang"},  {'[', "lb"},     {']', "rb"},  {'{', "lc"},    {'}', "rc"},  {'?', "q"},
    {'&', "amp"},   {'*', "star"},   {'=', "eq"},  {'/', "slash"}, {'|', "bar"}, {'<', "lt"},
    {'>', "gt"},    {'$', "dollar"}, {'%', "pct"}, {'#', "hash"},  {'@', "at"}};

/// `text` as a test name: letters, digits and underscores stay, each run of blanks, colons, commas and
/// line breaks between them becomes one underscore, every other character a short word ("-" minus,
/// "." dot, "'" sq, '"' dq, ...; others their hex code); digits alone get an "n" before them.
/// GoogleTest refuses a table whose names repeat, so a clash shows at once.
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
        const auto word = std::find_if(std::begin(SYMBOL_WORDS), std::end(SYMBOL_WORDS),
                                       [c](const auto& entry) { return entry.first == c; });
        if (word != std::end(SYMBOL_WORDS)) {
            name += word->second;
        } else {
            constexpr std::string_view digits = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(c);
            name += 'x';
            name += digits[byte >> 4];
            name += digits[byte & 0xf];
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
