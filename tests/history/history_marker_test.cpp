// The history's marker: written at the history's first use (the default folder made, a configured
// empty folder, an earlier version's history without one) and remembered in the PC's index; a folder
// at the history's path without it (a share unmounted, its empty mount point left) or with another
// history's is neither saved into nor synced, the index kept as it was, until the share is back.
#include "history_fixture.h"
#include "history_index.h"
#include "history_marker.h"
#include "machine_name.h"

#include <QSysInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace history_test;
namespace fs = std::filesystem;

/// A path as the history's messages name it.
std::string text_of(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
}

class MarkedHistory : public ::testing::Test {
public: // the cases' set-ups take it as it is
    TempDir dir;
    fs::path share = dir.path() / "share";
    fs::path root = share / "alignment_history";
    fs::path database = dir.path() / "local" / "index.sqlite";

    [[nodiscard]] HistoryStore store(bool may_make_root = false) const {
        return HistoryStore(root, {}, may_make_root, index_marker_memory(database, root));
    }
    [[nodiscard]] IndexSync sync() const { return HistoryIndex(database, root).sync(); }
    [[nodiscard]] std::string seen() const { return HistoryIndex(database, root).seen_marker(); }
    [[nodiscard]] StoredRun save(const HistoryStore& into, const std::string& date,
                                 const std::string& content) {
        const std::string stamp = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "_101500";
        return into.add_run(summary("Frame 7", date), run_files(dir, stamp, content));
    }
};

struct FirstUse {
    const char* name;
    bool may_make_root;
    std::function<void(MarkedHistory&)> before; ///< the folder as the first save finds it
    std::size_t runs;                           ///< listed after that save

    friend void PrintTo(const FirstUse& p, std::ostream* os) { *os << p.name; }
};

class HistoryFirstUse : public MarkedHistory, public ::testing::WithParamInterface<FirstUse> {};

TEST_P(HistoryFirstUse, GetsItsMarkerAndThePCRemembersIt) {
    GetParam().before(*this);
    const StoredRun run = save(store(GetParam().may_make_root), "2027-01-03", "one");
    ASSERT_TRUE(run.ok) << run.failure;

    const MarkerRead marker = read_history_marker(root);
    ASSERT_EQ(marker.refusal, "");
    EXPECT_EQ(marker.id.size(), 32u);
    const std::string text = bytes_of(root / HISTORY_MARKER_NAME);
    EXPECT_TRUE(text.starts_with("alignment history\n")) << text;
    EXPECT_NE(text.find("made by: " + QSysInfo::machineHostName().toStdString() + "\n"), std::string::npos);
    EXPECT_EQ(seen(), marker.id);

    // The next save finds it as it was; an index of an earlier version, without the row, was no damage.
    ASSERT_TRUE(save(store(), "2027-01-04", "two").ok);
    EXPECT_EQ(bytes_of(root / HISTORY_MARKER_NAME), text);
    const IndexSync synced = sync();
    ASSERT_TRUE(synced.ok) << synced.error;
    EXPECT_EQ(synced.note, "");
    EXPECT_EQ(HistoryIndex(database, root).seen_marker(), marker.id);
    HistoryIndex index(database, root);
    ASSERT_TRUE(index.sync().ok);
    EXPECT_EQ(index.runs().size(), GetParam().runs + 1);
}

INSTANTIATE_TEST_SUITE_P(
    MarkedHistory, HistoryFirstUse,
    ::testing::Values(FirstUse{"TheDefaultFolderMadeByTheSave", true, [](MarkedHistory&) {}, 1},
                      FirstUse{"AConfiguredEmptyFolder", false,
                               [](MarkedHistory& h) { fs::create_directories(h.root); }, 1},
                      FirstUse{"AnEarlierVersionsHistoryAndIndex", false,
                               [](MarkedHistory& h) {
                                   // Its runs and the PC's index of them, neither with a marker.
                                   ASSERT_TRUE(h.save(HistoryStore(h.root), "2026-01-05", "old").ok);
                                   fs::remove(h.root / HISTORY_MARKER_NAME);
                                   ASSERT_TRUE(h.sync().ok);
                                   ASSERT_EQ(h.seen(), "");
                               },
                               2}),
    [](const ::testing::TestParamInfo<FirstUse>& info) { return std::string(info.param.name); });

struct Stranger {
    const char* name;
    std::function<void(MarkedHistory&)> away; ///< what takes the history's place at its path
    std::function<void(MarkedHistory&)> back; ///< the history at its path again
    const char* words;

    friend void PrintTo(const Stranger& p, std::ostream* os) { *os << p.name; }
};

class StrangeFolder : public MarkedHistory, public ::testing::WithParamInterface<Stranger> {};

// Everything under `folder`, with each file's bytes: "nothing written there" is this left as it was.
std::vector<std::pair<std::string, std::string>> contents(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        found.emplace_back(entry.path().lexically_relative(folder).generic_string(),
                           entry.is_regular_file() ? bytes_of(entry.path()) : std::string("(folder)"));
    std::sort(found.begin(), found.end());
    return found;
}

TEST_P(StrangeFolder, IsNeitherSavedIntoNorSyncedUntilTheHistoryIsBack) {
    fs::create_directories(root);
    ASSERT_TRUE(save(store(), "2027-01-03", "one").ok);
    ASSERT_TRUE(sync().ok);

    GetParam().away(*this);
    const auto there = contents(root);
    const StoredRun refused = save(store(), "2027-01-04", "two");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.failure, text_of(root) + ": the history is not reachable: " + GetParam().words +
                                   ": a share not mounted, or another folder?");
    EXPECT_EQ(contents(root), there);
    HistoryIndex index(database, root);
    const IndexSync unsynced = index.sync();
    EXPECT_FALSE(unsynced.ok);
    EXPECT_EQ(unsynced.error, "The history's folder " + text_of(root) +
                                  " is not reachable: " + GetParam().words +
                                  ": a share not mounted, or another folder? Its runs are shown again once "
                                  "it is back.");
    EXPECT_TRUE(index.runs().empty());

    GetParam().back(*this);
    const StoredRun retried = save(store(), "2027-01-04", "two");
    ASSERT_TRUE(retried.ok) << retried.failure;
    const IndexSync synced = index.sync();
    ASSERT_TRUE(synced.ok) << synced.error;
    EXPECT_EQ(synced.removed, 0); // the index kept what it had while the history was away
    EXPECT_EQ(synced.added, 1);
    EXPECT_EQ(index.runs().size(), 2u);
}

void unmount(MarkedHistory& h) {
    fs::rename(h.share, h.dir.path() / "share_unmounted");
}
void remount(MarkedHistory& h) {
    fs::remove_all(h.share);
    fs::rename(h.dir.path() / "share_unmounted", h.share);
}

INSTANTIATE_TEST_SUITE_P(
    MarkedHistory, StrangeFolder,
    ::testing::Values(
        Stranger{"AShareUnmountedItsMountPointLeft",
                 [](MarkedHistory& h) {
                     unmount(h);
                     fs::create_directories(h.root);
                 },
                 remount, "the history's marker file is missing"},
        Stranger{"AnotherHistoryMountedThere",
                 [](MarkedHistory& h) {
                     unmount(h);
                     ASSERT_TRUE(h.save(HistoryStore(h.root), "2020-05-05", "another lab's").ok);
                 },
                 remount, "the history's marker file is another history's"},
        Stranger{"AMarkerThisProgramDidntWrite",
                 [](MarkedHistory& h) {
                     fs::rename(h.root / HISTORY_MARKER_NAME, h.dir.path() / "marker");
                     h.dir.write(h.root.lexically_relative(h.dir.path()) / HISTORY_MARKER_NAME,
                                 "alignment history\nid: 42\n");
                 },
                 [](MarkedHistory& h) {
                     fs::remove(h.root / HISTORY_MARKER_NAME);
                     fs::rename(h.dir.path() / "marker", h.root / HISTORY_MARKER_NAME);
                 },
                 "the history's marker file can't be taken (not a marker as this program writes it)"},
        Stranger{"AMarkerLargerThanItsBound",
                 [](MarkedHistory& h) {
                     fs::rename(h.root / HISTORY_MARKER_NAME, h.dir.path() / "marker");
                     h.dir.write(h.root.lexically_relative(h.dir.path()) / HISTORY_MARKER_NAME,
                                 std::string(HISTORY_MARKER_MAX_BYTES + 1, 'x'));
                 },
                 [](MarkedHistory& h) {
                     fs::remove(h.root / HISTORY_MARKER_NAME);
                     fs::rename(h.dir.path() / "marker", h.root / HISTORY_MARKER_NAME);
                 },
                 "the history's marker file can't be taken (larger than 4096 bytes)"}),
    [](const ::testing::TestParamInfo<Stranger>& info) { return std::string(info.param.name); });

} // namespace
