#pragma once
// Access to the third-party test data that lives beside the repository
// (read-only, never copied in). Tests skip, saying why, when it is absent;
// under CI (CI=true), where the data is always present, they fail instead.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace testdata
{

inline std::filesystem::path Folder()
{
    if (const char* env = std::getenv("QUORV_SHARED_TESTDATA"))
        return env;
    return QUORV_SHARED_TESTDATA;
}

// The parsed JSON file at the relative path, or nothing when it is absent.
inline std::optional<nlohmann::json> LoadJson(const std::string& relative)
{
    std::ifstream in(Folder() / relative);
    if (!in)
        return std::nullopt;
    return nlohmann::json::parse(in);
}

// True when the tests run under CI, which always has the test data.
inline bool RunningUnderCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

} // namespace testdata

// Loads a test-data JSON file into `var`, or skips the test when it is absent
// (fails it under CI, where a missing file means a broken set-up).
#define QUORV_LOAD_TESTDATA_OR_SKIP(var, relative)                                                           \
    auto var##_opt = testdata::LoadJson(relative);                                                           \
    if (!var##_opt && testdata::RunningUnderCi())                                                            \
        FAIL() << "third-party test data " << (relative) << " not found under " << testdata::Folder();       \
    if (!var##_opt)                                                                                          \
        GTEST_SKIP() << "third-party test data " << (relative) << " not found under " << testdata::Folder(); \
    const nlohmann::json& var = *var##_opt
