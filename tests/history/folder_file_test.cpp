// Reading a file of a shared folder as outside input: only a regular file is read, a link only while
// it stays inside the folder, never a FIFO or a device (each refused at once, with the reason in
// words), and never more than the bound and one byte.
#include "folder_file.h"
#include "foreign_entries.h"
#include "temp_dir.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace history_test;
namespace fs = std::filesystem;

// One kind of entry, how it is made, and what classifying, reading and hashing must say of it.
struct EntryCase {
    const char* what;
    /// Makes the entry `share/entry`, with `outside` beside `share`; false when the system can't.
    std::function<bool(const TempDir&)> make;
    // Mostly the entry itself; the case of a folder linked out reads a file below it, so that the
    // link is a parent of the path and not its last part.
    const char* entry; ///< the path read, relative to the temporary directory
    EntryKind kind;
    const char* words; ///< how the refusal starts; "" for a file
};

// A relative target such as "sub/file" is resolved from `share`, where the link lies, and not from
// the working directory.
bool link_to(const TempDir& dir, const fs::path& target) {
    return make_link(target, dir.path() / "share/entry");
}

// Puts each entry through folder_entry, read_folder_file and hash_folder_file. The three must
// agree: a regular file inside gives its bytes and its hash, and anything else gives the same
// refusal from all of them.
TEST(FolderFile, TakesOnlyRegularFilesInsideTheFolder) {
    if (!FOREIGN_ENTRIES_CAN_BE_MADE)
        GTEST_SKIP() << "no links and FIFOs here";
    const EntryCase cases[] = {
        {"a regular file", [](const TempDir& d) { return d.write("share/entry", "abc"), true; },
         "share/entry", EntryKind::file, ""},
        {"a link inside to a file",
         [](const TempDir& d) { return d.write("share/sub/file", "abc"), link_to(d, "sub/file"); },
         "share/entry", EntryKind::file, ""},
        {"a link out to a file",
         [](const TempDir& d) {
             // The target is an absolute path to a readable regular file, so the refusal can only
             // come from its lying outside `share`.
             return d.write("outside/secret", "abc"), link_to(d, d.path() / "outside/secret");
         },
         "share/entry", EntryKind::link_out, "a link that leads out of the folder (to "},
        {"a link to /dev/zero", [](const TempDir& d) { return link_to(d, "/dev/zero"); }, "share/entry",
         EntryKind::link_out, "a link that leads out of the folder (to /dev/zero)"},
        {"a link to nothing", [](const TempDir& d) { return link_to(d, "gone"); }, "share/entry",
         EntryKind::broken_link, "a link to nothing (gone)"},
        {"a link out to nothing", [](const TempDir& d) { return link_to(d, d.path() / "outside/gone"); },
         "share/entry", EntryKind::link_out, "a link that leads out of the folder (to "},
        {"a link in a circle",
         [](const TempDir& d) { return link_to(d, "other") && make_link("entry", d.path() / "share/other"); },
         "share/entry", EntryKind::broken_link, "a link to nothing (other)"},
        {"a FIFO", [](const TempDir& d) { return make_fifo(d.path() / "share/entry"); }, "share/entry",
         EntryKind::special, "a FIFO, not a file"},
        {"a link inside to a FIFO",
         [](const TempDir& d) { return make_fifo(d.path() / "share/fifo") && link_to(d, "fifo"); },
         "share/entry", EntryKind::special, "a FIFO, not a file"},
        {"a folder", [](const TempDir& d) { return fs::create_directory(d.path() / "share/entry"); },
         "share/entry", EntryKind::folder, "a folder, not a file"},
        {"a file reached through a folder linked out",
         [](const TempDir& d) { return d.write("outside/file", "abc"), link_to(d, d.path() / "outside"); },
         "share/entry/file", EntryKind::link_out, "reached through a link out of the folder (to "},
        {"nothing", [](const TempDir&) { return true; }, "share/entry", EntryKind::missing, "missing"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Neither a link nor a FIFO creates the folder it lies in, so `share` has to exist before
        // the entry is made.
        fs::create_directories(dir.path() / "share");
        if (!c.make(dir)) {
            ADD_FAILURE() << "can't be made here";
            continue;
        }
        const fs::path share = dir.path() / "share";
        const fs::path path = dir.path() / c.entry;
        const FolderEntry entry = folder_entry(share, path);
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.words.rfind(c.words, 0), 0u) << entry.words;
        // The two places where a case may put a FIFO. The watchdog opens them if a read blocks, so
        // a FIFO under another name has to be added here.
        const std::vector<fs::path> fifos{share / "entry", share / "fifo"};
        // The bound of 100 is far above the 3 bytes of "abc", so size plays no part in these
        // cases.
        const FolderFileRead read =
            within_deadline(fifos, [&] { return read_folder_file(share, path, 100); });
        const FolderFileHash hash =
            within_deadline(fifos, [&] { return hash_folder_file(share, path, 100); });
        if (c.kind == EntryKind::file) {
            // Reading through an empty optional on the next line would be undefined, so a refused
            // read ends the test here with its reason.
            ASSERT_TRUE(read.bytes.has_value()) << read.refusal;
            EXPECT_EQ(*read.bytes, "abc");
            EXPECT_EQ(hash.size, 3);
            EXPECT_TRUE(hash.refusal.empty()) << hash.refusal;
        } else {
            EXPECT_FALSE(read.bytes.has_value());
            // The whole text is compared here, not just its start: reading and hashing must pass
            // on the reason folder_entry gave, unaltered.
            EXPECT_EQ(read.refusal, entry.words);
            EXPECT_EQ(hash.refusal, entry.words);
            EXPECT_TRUE(hash.sha256.empty());
        }
    }
}

// The expected hash is worked out from bytes in memory, apart from the code under test, as
// lowercase hex, the form the hashes are compared in.
std::string sha256_of(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

TEST(FolderFile, ReadsNoMoreThanTheBoundAndOneByte) {
    constexpr std::int64_t MIB = 1024 * 1024;
    // The bound itself is still allowed: 1 MiB is read under a bound of 1 MiB, and one byte more
    // is refused. An empty file is read as well and gives an empty value, not a refusal. The last
    // two cases fix the wording, in MiB for a bound of 1 MiB and in bytes for 500.
    const struct {
        std::int64_t size;
        std::int64_t bound;
        const char* refusal; ///< "" when read
    } cases[] = {
        {0, MIB, ""},
        {MIB, MIB, ""},
        {MIB + 1, MIB, "larger than 1 MiB"},
        {501, 500, "larger than 500 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, bound " + std::to_string(c.bound));
        TempDir dir;
        const std::string bytes(static_cast<std::size_t>(c.size), 'x');
        dir.write("share/file", bytes);
        const FolderFileRead read =
            read_folder_file(dir.path() / "share", dir.path() / "share/file", c.bound);
        EXPECT_EQ(read.refusal, c.refusal);
        // Exactly one of the two is expected: bytes with an empty refusal, or a refusal without
        // bytes.
        EXPECT_EQ(read.bytes.has_value(), std::string(c.refusal).empty());
        if (read.bytes) {
            EXPECT_EQ(read.bytes->size(), c.size);
        }
    }

    // Hashing stops one byte past the bound: the hash is of those bytes, and the file is longer.
    TempDir dir;
    // 200000 letters running from a to z over and over, so neighbouring bytes differ and a hash
    // taken over a shorter or shifted stretch wouldn't match.
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>('a' + i % 26);
    dir.write("share/file", bytes);
    // With a bound of 10 the hash covers 11 bytes, "abcdefghijk". The extra byte is what shows
    // that the file goes on past the bound.
    const FolderFileHash first = hash_folder_file(dir.path() / "share", dir.path() / "share/file", 10);
    EXPECT_TRUE(first.longer);
    EXPECT_EQ(first.size, 11);
    EXPECT_EQ(first.sha256, sha256_of(bytes.substr(0, 11)));
    // Here the bound equals the file's size, so there is no further byte to find: the hash covers
    // the whole file and `longer` stays false.
    const FolderFileHash whole = hash_folder_file(dir.path() / "share", dir.path() / "share/file",
                                                  static_cast<std::int64_t>(bytes.size()));
    EXPECT_FALSE(whole.longer);
    EXPECT_EQ(whole.size, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(whole.sha256, sha256_of(bytes));
}

} // namespace
