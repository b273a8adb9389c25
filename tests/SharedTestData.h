#pragma once
// The public test corpora in ../shared/testdata beside the clone, or beside the local checkout it
// was cloned from (JSON, gzip). On a developer's machine without them, a test of them is skipped;
// under CI=true a missing corpus fails the test, since CI always has it and a skip there would
// stop the test from testing anything unnoticed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace steplog::testing {

// $STEPLOG_SHARED_TESTDATA names another place for the corpora.
inline std::filesystem::path SharedTestDataPath(std::string_view relative) {
    const char* elsewhere = std::getenv("STEPLOG_SHARED_TESTDATA");
    std::filesystem::path root = elsewhere && *elsewhere ? elsewhere : STEPLOG_SHARED_TESTDATA_DIR;
    return root / relative;
}

// CI sets CI=true.
inline bool SharedTestDataRequired() {
    const char* ci = std::getenv("CI");
    if (!ci) return false;
    std::string_view value(ci);
    return value == "true" || value == "1" || value == "yes";
}

// A file that exists, or a folder that holds at least one entry.
inline bool SharedTestDataPresent(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return !std::filesystem::is_empty(path, ec) && !ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace steplog::testing

// Declares `var`, the path of `relative` in the shared test data. When that is missing, the test
// is skipped, or fails under CI=true.
#define STEPLOG_SHARED_TESTDATA(var, relative)                                                      \
    const std::filesystem::path var = ::steplog::testing::SharedTestDataPath(relative);             \
    if (!::steplog::testing::SharedTestDataPresent(var)) {                                          \
        if (::steplog::testing::SharedTestDataRequired())                                           \
            FAIL() << "The shared test data " << var                                                \
                   << " is missing; CI=true needs it (a clone needs ../shared/testdata beside it)"; \
        GTEST_SKIP() << "no shared test data at " << var;                                           \
    }
