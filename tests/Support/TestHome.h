#pragma once
// Points the per-user folders ($HOME, $XDG_DATA_HOME, $XDG_CONFIG_HOME,
// $TMPDIR) at a fresh private folder for the life of the object, so that a
// test never touches the real home; the folder is removed afterwards and
// the environment restored.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TestHome
{
public:
    TestHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorv-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        std::filesystem::create_directories(m_root / "tmp");
        Set("HOME", m_root.string());
        Set("XDG_DATA_HOME", (m_root / "data").string());
        Set("XDG_CONFIG_HOME", (m_root / "config").string());
        Set("TMPDIR", (m_root / "tmp").string());
    }

    ~TestHome()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    // The engine's per-user data folder under this home.
    std::filesystem::path DataFolder() const { return m_root / "data" / "Quorvane Software" / "Quorvane"; }

private:
    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }

    std::filesystem::path m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
