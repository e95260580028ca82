// The fuzzer's seed corpus and every input it ever found a fault with, replayed through the whole
// configuration path in the normal suite (under the sanitizers in the sanitized build).
#include "config_path_exercise.h"
#include "file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// One input file; a case prints as its file name alone, so the test's name is the same in every checkout.
struct InputFile {
    fs::path path;
    friend void PrintTo(const InputFile& file, std::ostream* os) { *os << file.path.filename().string(); }
};

std::vector<InputFile> files_in(const fs::path& dir) {
    std::vector<InputFile> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            files.push_back({entry.path()});
        }
    }
    std::sort(files.begin(), files.end(),
              [](const InputFile& a, const InputFile& b) { return a.path < b.path; });
    return files;
}

class ReplayedInput : public testing::TestWithParam<InputFile> {};

// Each input ends in settings or one of the two documented errors; nothing else escapes.
TEST_P(ReplayedInput, EndsInSettingsOrADocumentedError) {
    const std::string bytes = file_bytes(GetParam().path);
    EXPECT_NO_THROW((void)exercise_config_path(bytes));
}

std::string test_name(const testing::TestParamInfo<InputFile>& info) {
    std::string name = info.param.path.stem().string();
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
