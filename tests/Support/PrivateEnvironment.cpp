// The global settings object is built during static initialisation and
// reads the settings file, makes the data folders and the process's
// temporary folder. So that the test program never touches the real home,
// this runs before any static object is built: it points $HOME,
// $XDG_CONFIG_HOME, $XDG_DATA_HOME and $TMPDIR at a fresh private folder,
// which is removed when the program ends. Tests that want a folder of their
// own still use TestHome on top of it.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

std::string& PrivateRoot()
{
    static std::string root;
    return root;
}

void RemovePrivateRoot()
{
    std::error_code ignored;
    if (!PrivateRoot().empty())
        std::filesystem::remove_all(PrivateRoot(), ignored);
}

__attribute__((constructor(101))) void UsePrivateEnvironment()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quorv-tests-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    PrivateRoot() = pattern;
    std::filesystem::create_directories(pattern + "/tmp");
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    const char* childTmp = std::getenv("QUORV_TEST_CHILD_TMPDIR");
    setenv("TMPDIR", childTmp ? childTmp : (pattern + "/tmp").c_str(), 1);
    // Registered before any static object exists, so it runs after all of
    // them are gone.
    std::atexit(RemovePrivateRoot);
}

} // namespace
