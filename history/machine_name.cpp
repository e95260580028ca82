#include "machine_name.h"

#include <QCryptographicHash>
#include <QString>

namespace {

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
    constexpr int MAX_NAME_CHARACTERS = 40;
    std::string folder;
    for (const QChar c : shown(name).toCaseFolded()) {
        if (static_cast<int>(folder.size()) == MAX_NAME_CHARACTERS)
            break;
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                           u == u'-' || u == u'_';
        folder.push_back(plain ? static_cast<char>(u) : '_');
    }
    const std::string key = machine_key(name);
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256);
    if (folder.empty())
        folder = "machine";
    return folder + "-" + hash.toHex().left(10).toStdString();
}
