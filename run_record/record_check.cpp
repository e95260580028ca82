/*
 * Hashes a line's cells together with the check before them and puts the result last on the line;
 * the check returned with one line is what the next call needs as its previous check.
 */
#include "record_check.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace {
// Adding the parts in turn gives the digest of the two joined, without building the joined text.
std::string sha256_hex(std::string_view first, std::string_view second) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(first.data(), static_cast<qsizetype>(first.size())));
    hash.addData(QByteArrayView(second.data(), static_cast<qsizetype>(second.size())));
    return hash.result().toHex().toStdString(); // toHex writes lowercase digits
}
} // namespace

std::string record_check(std::string_view previous_check, std::string_view cells) {
    return sha256_hex(previous_check, cells);
}

std::string chain_start(std::string_view header_cells) {
    return sha256_hex({}, header_cells);
}

std::string_view without_line_end(std::string_view line) {
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    // Only once \n is gone can \r be last: "a,b\r\n" ends as "a,b".
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

ChainedLine chained_line(std::string_view line, std::string_view previous_check) {
    const std::string_view cells = without_line_end(line);
    ChainedLine chained{std::string(cells), record_check(previous_check, cells)};
    chained.line.append(",").append(chained.check).append("\r\n");
    return chained;
}
