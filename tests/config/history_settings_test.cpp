// The optional `history` group: its defaults without it, its keys, and the messages for values that
// can't be used.
#include "config_loader.h"
#include "error_message.h"
#include "path_text.h"
#include "settings_from_config.h"
#include "settings_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The text ends with a line break and its keys start at column zero, so a `history:` line appended
// to it parses as one more top-level key.
const std::string REQUIRED_GROUPS = R"(device: {com_port: 3, sample_frequency: 50, dll_name: MEGSV86x64.dll}
channels:
  section_map:
    A: {e0: 1, e90: 2, e180: 3, e270: 4}
    B: {e0: 5, e90: 6, e180: 7, e270: 8}
view: {auto_scale: true, fixed_radius: 200.0, refresh_ms: 50, mult_frames: 20}
alignment_classes:
  classes_axial_strain_small: []
  classes_axial_strain_big: []
  out_of_class: {name: "out of class", color: [220, 0, 0]}
)";

// An empty text leaves just the required groups, which is how a test gets settings with no history
// group.
Settings settings_of(const std::string& text) {
    return settings_from_config(parse_config_text(REQUIRED_GROUPS + text));
}

TEST(HistorySettings, DefaultsWithoutTheGroupAndKeysWithIt) {
    const HistorySettings absent = settings_of("").HISTORY;
    EXPECT_EQ(absent.folder, "");
    EXPECT_EQ(absent.interval_days, 365);
    EXPECT_EQ(absent.due_soon_days, 30);
    // 180 and 0 differ from the defaults 365 and 30, so a key that was ignored would show. 0 is
    // also the lowest due_soon_days accepted.
    const HistorySettings given =
        settings_of("history: {folder: '//lab/share/alignment', interval_days: 180, due_soon_days: 0}\n")
            .HISTORY;
    EXPECT_EQ(given.folder, "//lab/share/alignment");
    EXPECT_EQ(given.interval_days, 180);
    EXPECT_EQ(given.due_soon_days, 0);
}

TEST(HistorySettings, UnusableValuesAreNamed) {
    // With interval_days 0 the default due_soon_days of 30 would not be below it either; the
    // expected message shows that the range error is the one reported. In the last row both values
    // are in range, but 30 is not strictly below 30.
    const struct {
        std::string group;
        std::string message;
    } cases[] = {
        {"history: 5\n", "Configuration key \"history\" must be a mapping, not integer 5."},
        {"history: {folder: ''}\n", "Configuration key \"history.folder\": text \"\" is not a folder name."},
        {"history: {interval_days: 0}\n",
         "Configuration key \"history.interval_days\": integer 0 is out of range (1 to 36500 days)."},
        {"history: {due_soon_days: -1}\n",
         "Configuration key \"history.due_soon_days\": integer -1 is out of range (0 to 36500 days)."},
        {"history: {interval_days: 30, due_soon_days: 30}\n",
         "Configuration key \"history.due_soon_days\": 30 must be below history.interval_days (30)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_message_of<SettingsError>([&] { return settings_of(c.group); }), c.message)
            << c.group;
    }
}

} // namespace

// A relative folder lies beside the configuration file, wherever the program was started from (the
// index of such a folder was once kept in the folder joined to itself); others stay as they are.
TEST(HistorySettings, ARelativeFolderLiesBesideTheConfigurationFile) {
    namespace fs = std::filesystem;
    const fs::path config_folder = fs::temp_directory_path() / "lab" / "alignment";
    const fs::path config_file = config_folder / "alignment_config.yaml";
    // Built from the temporary directory so that it is absolute on each platform, with a drive
    // letter on Windows.
    const std::string absolute = path_text(fs::temp_directory_path() / "share" / "history");
    // With the configuration in lab/alignment, "../history" becomes lab/history with the dots
    // resolved. Joining "" keeps the trailing separator of "./hist_rel/". An empty folder stays
    // empty instead of turning into the configuration folder.
    const struct {
        std::string folder;
        std::string expected;
    } cases[] = {
        {"hist_rel", path_text(config_folder / "hist_rel")},
        {"./hist_rel/", path_text(config_folder / "hist_rel" / "")},
        {"../history", path_text(config_folder.parent_path() / "history")},
        {absolute, absolute},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Anchoring rewrites the folder in place, so each row starts from fresh settings. Setting
        // the field directly also admits the empty folder, which the configuration refuses when
        // written out.
        Settings settings;
        settings.HISTORY.folder = c.folder;
        anchor_to_config_folder(settings, config_file);
        EXPECT_EQ(settings.HISTORY.folder, c.expected) << c.folder;
    }
}
