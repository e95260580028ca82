// The manifest fuzzer's seed corpus and every input it ever found a fault with, replayed through the
// manifest reader in the normal suite (under the sanitizers in the sanitized build).
#include "file_bytes.h"
#include "fuzz_inputs.h"
#include "manifest_reading_exercise.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class ReplayedManifest : public testing::TestWithParam<InputFile> {};

// Each input is read or refused with its reason, and what was read reads back as itself.
TEST_P(ReplayedManifest, IsReadOrRefusedAsPromised) {
    const std::string bytes = file_bytes(GetParam().path);
    EXPECT_NO_THROW((void)exercise_manifest_reading(bytes));
}

INSTANTIATE_TEST_SUITE_P(ManifestSeedCorpus, ReplayedManifest,
                         testing::ValuesIn(files_in(MANIFEST_FUZZ_CORPUS_DIR)), input_test_name);
INSTANTIATE_TEST_SUITE_P(ManifestFindings, ReplayedManifest,
                         testing::ValuesIn(files_in(MANIFEST_FUZZ_REGRESSION_DIR)), input_test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReplayedManifest);

// The seeds whose names start with "saved_" are manifests as the history writes them, read rather
// than refused: a corpus of refused inputs would teach the fuzzer nothing about the runs.
TEST(ManifestSeedCorpus, SavedManifestsAreRead) {
    int saved = 0;
    for (const InputFile& file : files_in(MANIFEST_FUZZ_CORPUS_DIR))
        if (file.path.filename().string().rfind("saved_", 0) == 0) {
            ++saved;
            EXPECT_EQ(exercise_manifest_reading(file_bytes(file.path)), ManifestOutcome::read) << file.path;
        }
    EXPECT_GE(saved, 2);
}

} // namespace
