// The program run without a window: a scan saved as a report, the
// unattended rescan of that report, and reports it cannot rescan. Each run
// is the built program in a child process without a display.
#include "Crawl/Site.h"
#include "Foundation/Text/TextConversion.h"
#include "ScanTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <string_view>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// The program, started without a display with its output in files; waited
// for (or killed) by the test.
class QuorvProcess
{
public:
    QuorvProcess(const std::vector<std::string>& arguments, const fs::path& outputFolder)
        : m_stdout(outputFolder / "stdout.txt"), m_stderr(outputFolder / "stderr.txt")
    {
        std::vector<std::string> all = {QUORV_BINARY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Everything the child needs is made before the fork: this process
        // has other threads.
        std::vector<char*> envp;
        for (char** entry = environ; *entry; ++entry)
            if (std::string_view(*entry).rfind("DISPLAY=", 0) != 0 &&
                std::string_view(*entry).rfind("WAYLAND_DISPLAY=", 0) != 0)
                envp.push_back(*entry);
        envp.push_back(nullptr);
        const int out = open(m_stdout.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(m_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_pid = fork();
        if (m_pid == 0)
        {
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
                _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out);
        close(err);
    }
    ~QuorvProcess()
    {
        if (m_pid > 0 && !m_waited)
        {
            kill(m_pid, SIGKILL);
            Wait();
        }
    }

    pid_t Pid() const { return m_pid; }
    // The exit status, or -1 when the program did not exit by itself.
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_waited = true;
        m_killed = WIFSIGNALED(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool WasKilled() const { return m_killed; }
    std::string Out() const { return ReadWholeFile(m_stdout); }
    std::string Err() const { return ReadWholeFile(m_stderr); }

private:
    fs::path m_stdout;
    fs::path m_stderr;
    pid_t m_pid = -1;
    bool m_waited = false;
    bool m_killed = false;
};

class QuorvCommandTest : public ScanFixture
{
protected:
    fs::path Report() const { return m_home.Root() / "site.site"; }

    // Scans the fixture site into the report with the program.
    void ScanIntoReport()
    {
        QuorvProcess scan({"-scan", m_server.Url("/index.html"), "-report", Report().string()},
                          m_home.Root());
        ASSERT_EQ(scan.Wait(), 0) << scan.Out() << scan.Err();
        const std::string out = scan.Out();
        for (const char* line : {"Scanning ", "Pages:          12 (12 on the site)\n",
                                 "Resources:      1 (images, style sheets, scripts, objects)\n",
                                 "Broken links:   2 (to 1 page)\n", "Issues:         ACC ",
                                 "Time:", "Report:         ", "Map folder:     "})
            EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        ASSERT_TRUE(fs::is_regular_file(Report()));
        EXPECT_TRUE(fs::is_regular_file(m_home.Root() / "site" / "map.htm"));
        TakeRequests();
    }

    // The report opens in this process with the fixture site's pages.
    void ExpectReportOpens()
    {
        CSiteMap::SetCurrentMap(nullptr);
        g_theWeb.Clear();
        ASSERT_NE(OpenMapOnThread(Utf8ToOs(Report().string())), nullptr);
        ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
        EXPECT_EQ(g_theWeb.GetStartSite()->GetPageCount(), 13);
        CSiteMap::SetCurrentMap(nullptr);
        g_theWeb.Clear();
    }
};

} // namespace

TEST_F(QuorvCommandTest, AScanSavesAReportThatTheUnattendedRescanRescansInPlace)
{
    ScanIntoReport();
    QuorvProcess automap({"-automap", Report().string()}, m_home.Root());
    EXPECT_EQ(automap.Wait(), 0) << automap.Out() << automap.Err();
    EXPECT_NE(automap.Out().find("Rescanned and saved " + Report().string()), std::string::npos)
        << automap.Out();
    std::vector<std::string> expected = kFixtureSite;
    expected.erase(std::find(expected.begin(), expected.end(), "/robots.txt"));
    EXPECT_EQ(TakeRequests(), expected);
    ExpectReportOpens();
}

TEST_F(QuorvCommandTest, AReportItCannotReadEndsWithAClearMessage)
{
    const fs::path damaged = m_home.Root() / "damaged.site";
    std::ofstream(damaged, std::ios::binary) << "not a report";
    for (const fs::path& path : {m_home.Root() / "missing.site", damaged})
    {
        SCOPED_TRACE(path.string());
        QuorvProcess automap({"-automap", path.string()}, m_home.Root());
        EXPECT_EQ(automap.Wait(), 1);
        const std::string err = automap.Err();
        EXPECT_NE(err.find("quorv: " + path.string() + " was not rescanned: Unable to open the file " +
                           path.string()),
                  std::string::npos)
            << err;
    }
    EXPECT_EQ(ReadWholeFile(damaged), "not a report");
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(QuorvCommandTest, WrongArgumentsShowHowToRunIt)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"-automap"}, {"-scan", "http://127.0.0.1/"}, {"-report", "x.site"}})
    {
        QuorvProcess run(arguments, m_home.Root());
        EXPECT_EQ(run.Wait(), 2);
        EXPECT_NE(run.Err().find("quorv -automap FILE.site"), std::string::npos) << run.Err();
    }
}

// Waits until the file holds the text, on the file's changes; false when
// nothing changes for a minute.
bool WaitForText(const fs::path& file, const std::string& text)
{
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, file.c_str(), IN_MODIFY) < 0)
        return false;
    bool found = false;
    alignas(inotify_event) char buffer[4096];
    while (!(found = ReadWholeFile(file).find(text) != std::string::npos))
    {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 60000) <= 0 || read(watch, buffer, sizeof buffer) <= 0)
            break;
    }
    close(watch);
    return found;
}

// Ctrl-C stops the scan; the report of what it found is still saved.
TEST_F(QuorvCommandTest, CtrlCStopsTheScanAndSavesWhatItFound)
{
    std::promise<pid_t> started;
    std::shared_future<pid_t> program = started.get_future().share();
    const fs::path errors = m_home.Root() / "stderr.txt";
    OnRequest("/a.html",
              [program, errors]
              {
                  const pid_t pid = program.get();
                  ASSERT_GT(pid, 0);
                  kill(pid, SIGINT);
                  // The page is answered once the program has taken the
                  // stop, so the scan ends before it reaches the rest.
                  EXPECT_TRUE(WaitForText(errors, "Stopping the scan"));
              });
    QuorvProcess scan({"-scan", m_server.Url("/index.html"), "-report", Report().string()}, m_home.Root());
    started.set_value(scan.Pid());
    ASSERT_EQ(scan.Wait(), 0) << scan.Out() << scan.Err();
    EXPECT_NE(scan.Out().find("The scan was stopped: the report holds what was found until then."),
              std::string::npos)
        << scan.Out();
    EXPECT_NE(scan.Out().find("Report:         "), std::string::npos) << scan.Out();
    EXPECT_TRUE(fs::is_regular_file(Report()));
}

// Killed while the rescan writes the report, the program leaves the report
// it read whole.
TEST_F(QuorvCommandTest, KilledWhileSavingTheOldReportStaysReadable)
{
    ScanIntoReport();
    const std::string before = ReadWholeFile(Report());

    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, m_home.Root().c_str(), IN_CREATE), 0);
    QuorvProcess automap({"-automap", Report().string()}, m_home.Root());
    // The report is written to a temporary file beside it, then moved over it.
    bool sawTemporary = false;
    alignas(inotify_event) char buffer[4096];
    while (!sawTemporary)
    {
        const ssize_t got = read(watch, buffer, sizeof buffer);
        ASSERT_GT(got, 0);
        for (ssize_t at = 0; at < got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = event->len ? event->name : "";
            sawTemporary = sawTemporary || (name.rfind("SIT", 0) == 0 && name.size() > 4 &&
                                            name.compare(name.size() - 4, 4, ".tmp") == 0);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    kill(automap.Pid(), SIGKILL);
    automap.Wait();
    close(watch);
    EXPECT_TRUE(automap.WasKilled());
    // Either the old report, untouched, or the complete new one.
    if (ReadWholeFile(Report()) != before)
        std::cerr << "note: the save had finished before the kill\n";
    ExpectReportOpens();
}
