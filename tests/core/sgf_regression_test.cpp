#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sgf_invariants.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Checks every file directly in `folder`; returns how many there were.
int expectInvariantsForFilesIn(const fs::path& folder) {
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        EXPECT_EQ(testing::sgfInvariantViolation(content.str()), "") << entry.path();
        ++checked;
    }
    return checked;
}

// Every input that once broke an invariant under fuzzing is kept as a file.
TEST(SgfRegressionTest, FormerFuzzFindingsKeepEveryInvariant) {
    EXPECT_GT(expectInvariantsForFilesIn(fs::path(MORVELO_TEST_DATA_DIR) / "sgf" / "regressions"), 0);
}

TEST(SgfRegressionTest, SampleFilesKeepEveryInvariant) {
    EXPECT_GT(expectInvariantsForFilesIn(fs::path(MORVELO_TEST_DATA_DIR) / "sgf"), 0);
}

}  // namespace
}  // namespace kestrin
