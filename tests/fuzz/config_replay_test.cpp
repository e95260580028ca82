// The fuzzer's seed corpus and every input it ever found a fault with, replayed through the whole
// configuration path in the normal suite (under the sanitizers in the sanitized build).
#include "config_path_exercise.h"
#include "file_bytes.h"
#include "fuzz_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

class ReplayedInput : public testing::TestWithParam<InputFile> {};

// Each input ends in settings or one of the two documented errors; nothing else escapes.
TEST_P(ReplayedInput, EndsInSettingsOrADocumentedError) {
    const std::string bytes = file_bytes(GetParam().path);
    EXPECT_NO_THROW((void)exercise_config_path(bytes));
}

INSTANTIATE_TEST_SUITE_P(SeedCorpus, ReplayedInput, testing::ValuesIn(files_in(FUZZ_CORPUS_DIR)),
                         input_test_name);
INSTANTIATE_TEST_SUITE_P(Findings, ReplayedInput, testing::ValuesIn(files_in(FUZZ_REGRESSION_DIR)),
                         input_test_name);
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
