// The record fuzzer's seed corpus and every input it ever found a fault with, replayed through the
// record reader in the normal suite (under the sanitizers in the sanitized build).
#include "file_bytes.h"
#include "fuzz_inputs.h"
#include "record_reading_exercise.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

class ReplayedRecord : public testing::TestWithParam<InputFile> {};

// Each input is read or refused with its message, and what was read reads back as itself.
TEST_P(ReplayedRecord, IsReadOrRefusedAsPromised) {
    const std::string bytes = file_bytes(GetParam().path);
    EXPECT_NO_THROW((void)exercise_record_reading(bytes));
}

INSTANTIATE_TEST_SUITE_P(RecordSeedCorpus, ReplayedRecord,
                         testing::ValuesIn(files_in(RECORD_FUZZ_CORPUS_DIR)), input_test_name);
INSTANTIATE_TEST_SUITE_P(RecordFindings, ReplayedRecord,
                         testing::ValuesIn(files_in(RECORD_FUZZ_REGRESSION_DIR)), input_test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReplayedRecord);

// The seeds are real records, read rather than refused: a corpus of refused inputs would teach the
// fuzzer nothing about the events.
TEST(RecordSeedCorpus, RealRecordsAreRead) {
    for (const InputFile& file : files_in(RECORD_FUZZ_CORPUS_DIR))
        EXPECT_EQ(exercise_record_reading(file_bytes(file.path)), RecordOutcome::read) << file.path;
}
} // namespace
