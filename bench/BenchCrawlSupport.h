#pragma once
// What the whole-crawl benchmarks share: settings in a private folder made
// for the run and removed after it (unless "--user-settings" is given), a
// host that shows nothing and keeps only the last status text, and the
// process's memory figures (ProcessMemory.h).
#include "Host/HostSink.h"
#include "Platform/AppHost.h"
#include "ProcessMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace
{

std::string& PrivateFolder()
{
    static std::string folder;
    return folder;
}

void RemovePrivateFolder()
{
    std::error_code ignored;
    if (!PrivateFolder().empty())
        std::filesystem::remove_all(PrivateFolder(), ignored);
}

// The settings object reads its store while static objects are built, so
// the private folder is set up before any of them: $HOME, $XDG_CONFIG_HOME,
// $XDG_DATA_HOME and $TMPDIR point into it. (glibc passes the arguments.)
__attribute__((constructor(101))) void UsePrivateSettings(int argc, char** argv, char**)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--user-settings") == 0)
            return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quorv-crawl-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return;
    PrivateFolder() = pattern;
    std::filesystem::create_directories(pattern + "/tmp");
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("TMPDIR", (pattern + "/tmp").c_str(), 1);
    // Registered before any static object exists, so it runs after all of
    // them are gone.
    std::atexit(RemovePrivateFolder);
}

// A host that shows nothing and keeps only the last status text, so that a
// long crawl's memory is the crawl's own.
class CBenchHost final : public CHostSink, public CHostMainQueue
{
public:
    CBenchHost() { AppSetHost(this, this); }
    ~CBenchHost() override { AppSetHost(nullptr, nullptr); }
    CBenchHost(const CBenchHost&) = delete;
    CBenchHost& operator=(const CBenchHost&) = delete;

    void UpdateProgressIndicator(double) override {}
    void UpdateScanProgressStatus(const OsString& text) override
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_lastStatus = text;
    }
    void UpdateCounts(const utfstring&, const utfstring&, const utfstring&) override {}
    void ReportMessage(const utfstring& message, unsigned type) override
    {
        std::fprintf(stderr, "%s%s\n", (type & 0xF0) == 0x10 ? "error: " : "", message.c_str());
    }
    void StopBusy() override {}
    void SelectStyleControls() override {}

    bool IsMainThread() const override { return true; }
    void Post(std::function<void()> work) override { work(); }
    void PerformAndWait(std::function<void()> work) override { work(); }

private:
    std::mutex m_mutex;
    OsString m_lastStatus;
};

} // namespace
