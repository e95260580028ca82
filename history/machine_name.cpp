/*
 * Derives a display text, a comparison key and a folder name from a typed machine name, all
 * starting from the same trimmed text, and recognises such folder names again. The two limits are
 * shared by making and recognising, so changing them can leave folders already on disk
 * unrecognised.
 */
#include "machine_name.h"

#include <QCryptographicHash>
#include <QString>

#include <algorithm>

namespace {

constexpr int MAX_NAME_CHARACTERS = 40;
constexpr int HASH_DIGITS = 10;

[[nodiscard]] QString shown(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed();
}

} // namespace

std::string machine_shown(std::string_view name) {
    return shown(name).toStdString();
}

std::string machine_key(std::string_view name) {
    return shown(name).toCaseFolded().toStdString();
}

std::string machine_folder(std::string_view name) {
    std::string folder;
    for (const QChar c : shown(name).toCaseFolded()) {
        // Each UTF-16 unit adds exactly one byte, so the size counts units; a character outside
        // the basic plane becomes two underscores.
        if (static_cast<int>(folder.size()) == MAX_NAME_CHARACTERS)
            break;
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                           u == u'-' || u == u'_';
        folder.push_back(plain ? static_cast<char>(u) : '_');
    }
    // The hash covers the whole key, before cutting and replacing: "a b" and "a_b" both read "a_b"
    // but end in different digits.
    const std::string key = machine_key(name);
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256);
    // Otherwise a blank name would give "-" and ten digits, 11 characters, which
    // is_machine_folder_name refuses.
    if (folder.empty())
        folder = "machine";
    return folder + "-" + hash.toHex().left(HASH_DIGITS).toStdString();
}

bool is_machine_folder_name(std::string_view folder) {
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    };
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    const auto digits_size = static_cast<std::size_t>(HASH_DIGITS);
    // From 12 characters (1 + '-' + 10) to 51 (40 + '-' + 10).
    if (folder.size() < digits_size + 2 ||
        folder.size() > static_cast<std::size_t>(MAX_NAME_CHARACTERS) + digits_size + 1)
        return false;
    const std::string_view name = folder.substr(0, folder.size() - digits_size - 1);
    const std::string_view digits = folder.substr(folder.size() - digits_size);
    return folder[name.size()] == '-' && std::all_of(name.begin(), name.end(), plain) &&
           std::all_of(digits.begin(), digits.end(), hex);
}
