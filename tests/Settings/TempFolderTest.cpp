// The process's private temporary folder: made fresh with mode 0700, one per
// process, removed without following links, and reported when it cannot be
// made.
#include "Foundation/Text/TextConversion.h"
#include "Engine/VarOriruri.h"
#include "Platform/AppHost.h"
#include "Host/HeadlessHost.h"
#include "Settings/Linux/PrivateFolder.h"
#include "Settings/Prefs.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Checks the life of the private temporary folder: two child processes started together each make
// their own, settings objects within one process share one, and removal leaves link targets alone.
// Lower-level tests call the make and remove functions directly inside a TestHome, while the last
// one starts the engine with the folder missing and reads the warning from a headless host. This
// helper holds the shared test of privacy: a real directory, mode 0700, owned by the effective
// user.
void ExpectPrivate(const fs::path& folder)
{
    struct stat info;
    // lstat does not follow links, so a link to a private folder fails the directory check below.
    ASSERT_EQ(lstat(folder.c_str(), &info), 0) << folder;
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    EXPECT_EQ(info.st_uid, geteuid());
}

// Starts this test program as a child that only lists its tests: its
// settings object is built on the way and makes its temporary folder in tmp.
// Everything is prepared before the fork, so the child only calls exec.
pid_t StartChild(const fs::path& tmp)
{
    std::vector<std::string> variables;
    // The child's listing must not overwrite this run's report files.
    for (char** variable = environ; *variable; ++variable)
        if (std::string_view(*variable).rfind("GTEST_", 0) != 0)
            variables.emplace_back(*variable);
    // TMPDIR itself would not do: the test program replaces it at start-up, before static objects
    // are built, and takes the child's folder from this variable instead.
    variables.push_back("QUORV_TEST_CHILD_TMPDIR=" + tmp.string());
    // These pointers lead into the strings above, so they are gathered only once that list is
    // complete; a later push_back could move the strings.
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    char program[] = "quorv_tests";
    char list[] = "--gtest_list_tests";
    char* arguments[] = {program, list, nullptr};
    // Close-on-exec drops this descriptor in the child, but the copy dup2 makes on standard output
    // does not inherit the flag and stays open.
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);

    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(null, STDOUT_FILENO);
        execve("/proc/self/exe", arguments, environment.data());
        // Reached only if exec fails. _exit skips the exit handlers, one of which would delete the
        // private root the parent is still using. Status 127 then fails the caller's check.
        _exit(127);
    }
    close(null);
    return pid;
}

} // namespace

TEST(ProcessTempFolder, TwoProcessesStartingAtOnceGetTwoPrivateFolders)
{
    TestHome home;
    const fs::path tmp = home.Root() / "shared-tmp";
    fs::create_directories(tmp);
    const pid_t first = StartChild(tmp);
    // Started before the first child is waited for, so that the two can overlap.
    const pid_t second = StartChild(tmp);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (const pid_t child : {first, second})
    {
        int status = 0;
        // Both children must have ended before the folder is listed, or an entry could still be
        // missing.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    // Each child left its folder behind (it never stopped the engine): two
    // folders, each named for its own process, each private.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(tmp))
    {
        names.insert(entry.path().filename().string());
        ExpectPrivate(entry.path());
    }
    ASSERT_EQ(names.size(), 2u);
    // The dash closes the number: without it, process 12 would also match a folder of process 123.
    const std::string firstPrefix = "Quorvane" + std::to_string(first) + "-";
    const std::string secondPrefix = "Quorvane" + std::to_string(second) + "-";
    bool seenFirst = false, seenSecond = false;
    for (const auto& name : names)
    {
        seenFirst |= name.rfind(firstPrefix, 0) == 0;
        seenSecond |= name.rfind(secondPrefix, 0) == 0;
    }
    EXPECT_TRUE(seenFirst && seenSecond);
}

TEST(ProcessTempFolder, EveryInstanceOfOneProcessNamesTheSameFolder)
{
    ASSERT_FALSE(g_thePrefs.m_tmpDir.empty()) << g_thePrefs.m_tmpDirError;
    CPrefs other("http://example.com/", false);
    EXPECT_EQ(other.m_tmpDir, g_thePrefs.m_tmpDir);
    EXPECT_EQ(other.m_tmpResourceDir, g_thePrefs.m_tmpDir + L"thumbnails/");
    // The folder path ends in a slash, so its own filename is empty. parent_path drops the slash:
    // "/t/Quorvane5-x/" becomes "/t/Quorvane5-x", whose filename is the name wanted.
    const std::string name = fs::path(OsToUtf8(g_thePrefs.m_tmpDir)).parent_path().filename().string();
    EXPECT_EQ(name.rfind("Quorvane" + std::to_string(getpid()) + "-", 0), 0u) << name;
}

TEST(PrivateFolder, IsMadeNewEachTimeAndNeverInAMissingOrForeignPlace)
{
    TestHome home;
    const std::string parent = home.Root().string() + "/";
    std::string error;
    const std::string first = MakePrivateFolder(parent, "Quorvane1-", error);
    const std::string second = MakePrivateFolder(parent, "Quorvane1-", error);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The same parent and prefix must give a new folder each time, never the one made before.
    EXPECT_NE(first, second);
    ExpectPrivate(first);

    const std::string missing = MakePrivateFolder(parent + "no-such-folder/", "Quorvane1-", error);
    EXPECT_TRUE(missing.empty());
    // The failure comes back as an empty path, with the place that was tried named in the error
    // text.
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

TEST(PrivateFolder, RemovalTakesLinksButNeverTheirTargets)
{
    TestHome home;
    const fs::path outside = home.Root() / "outside";
    fs::create_directories(outside / "deep");
    std::ofstream(outside / "keep.txt") << "keep";
    std::ofstream(outside / "deep" / "keep.txt") << "keep";

    std::string error;
    const fs::path folder = MakePrivateFolder(home.Root().string() + "/", "Quorvane1-", error);
    fs::create_directories(folder / "thumbnails");
    std::ofstream(folder / "cookies.txt") << "cookies";
    std::ofstream(folder / "thumbnails" / "page.png") << "png";
    // Links to folders sit both at the top and one level down, so the recursive part of the
    // removal is covered as well.
    fs::create_directory_symlink(outside, folder / "link-to-folder");
    fs::create_directory_symlink(outside / "deep", folder / "thumbnails" / "link-to-deep");
    fs::create_symlink(outside / "keep.txt", folder / "link-to-file");

    EXPECT_TRUE(RemovePrivateFolder(folder.string()));
    // symlink_status looks at the path itself, so even a dangling link left in the folder's place
    // would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "deep" / "keep.txt"));
}

TEST(PrivateFolder, ALinkInPlaceOfTheFolderIsLeftAlone)
{
    TestHome home;
    const fs::path target = home.Root() / "target";
    fs::create_directories(target);
    std::ofstream(target / "keep.txt") << "keep";
    const fs::path link = home.Root() / "Quorvane1-link";
    fs::create_directory_symlink(target, link);

    // The folder path itself being a link is a refusal: the call returns false, and both link and
    // target stay.
    EXPECT_FALSE(RemovePrivateFolder(link.string()));
    EXPECT_TRUE(fs::exists(target / "keep.txt"));
    EXPECT_TRUE(fs::is_symlink(link));
    // A folder already gone counts as removed.
    EXPECT_TRUE(RemovePrivateFolder((home.Root() / "never-made").string()));
}

TEST(ProcessTempFolder, EngineStartSaysSoWhenThereIsNone)
{
    TestHome home;
    CHeadlessHost host;
    host.Install();
    // As if mkdtemp had failed when the settings object was built.
    const OsString folder = g_thePrefs.m_tmpDir;
    const std::string error = g_thePrefs.m_tmpDirError;
    g_thePrefs.m_tmpDir.clear();
    g_thePrefs.m_tmpDirError = "cannot make a private folder in /nowhere/: No such file or directory";
    CVarOriruri::Init(0);
    // The real values go back before any assertion, since a failing ASSERT leaves the test at once
    // and later tests would see the faked ones.
    g_thePrefs.m_tmpDir = folder;
    g_thePrefs.m_tmpDirError = error;
    // A copy taken before the engine stops, so only messages from its start are counted.
    const auto messages = host.GetMessages();
    CVarOriruri::Term();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, kMessageBoxWarning);
    EXPECT_NE(messages[0].text.find("temporary folder"), std::string::npos) << messages[0].text;
    // The warning must carry the stored error text, so that the user learns which place failed.
    EXPECT_NE(messages[0].text.find("/nowhere/"), std::string::npos) << messages[0].text;
}
