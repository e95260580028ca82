// The fuzzer's seed corpus and every input it ever found a fault with, replayed through the whole
// configuration path in the normal suite (under the sanitizers in the sanitized build).
#include "config_path_exercise.h"
#include "file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class ReplayedInput : public testing::TestWithParam<fs::path> {};

// Each input ends in settings or one of the two documented errors; nothing else escapes.
TEST_P(ReplayedInput, EndsInSettingsOrADocumentedError) {
    const std::string bytes = file_bytes(GetParam());
    EXPECT_NO_THROW((void)exercise_config_path(bytes));
}

std::string test_name(const testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(SeedCorpus, ReplayedInput, testing::ValuesIn(files_in(FUZZ_CORPUS_DIR)), test_name);
INSTANTIATE_TEST_SUITE_P(Findings, ReplayedInput, testing::ValuesIn(files_in(FUZZ_REGRESSION_DIR)),
                         test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReplayedInput);

// The default configuration as shipped must give settings, not merely avoid a crash: a seed corpus
// of refused inputs would teach the fuzzer nothing about the settings.
TEST(SeedCorpus, DefaultConfigurationGivesSettings) {
    EXPECT_EQ(exercise_config_path(file_bytes(fs::path(FUZZ_CORPUS_DIR) / "default_config.yaml")),
              ConfigOutcome::settings);
    EXPECT_EQ(exercise_config_path(file_bytes(fs::path(FUZZ_CORPUS_DIR) / "merge_keys_and_anchors.yaml")),
              ConfigOutcome::settings);
}
} // namespace
