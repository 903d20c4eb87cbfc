/*
 * Runs DeleteFolderContents, CopyFolder and MoveFolder against real trees on disk and checks what
 * is left. The fixture makes a fresh m_root for each test and removes it afterwards, so tests
 * share no files. A test builds its tree with Write, passes wide paths to the function, then
 * compares Tree's set of names, and Read, Stat or GetAttribute where content or metadata matter.
 * Deleting reports by a bool; copying and moving return 0, or -1 on failure.
 */
#include "Foundation/Files/FolderUtilities.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;

namespace
{

class FolderUtilitiesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_root = MakeTempFolder(fs::temp_directory_path()); }
    void TearDown() override
    {
        // The overload taking an error code does not throw, so a cleanup that fails cannot turn a
        // finished test into an error.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    static fs::path MakeTempFolder(const fs::path& under)
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string, and afterwards it holds the real path.
        std::string pattern = (under / "quorv-folders-XXXXXX").string();
        // The ASSERT macros need a function returning void, and this one returns a path, so it
        // ends the process instead.
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }

    static void Write(const fs::path& path, const std::string& text)
    {
        // An output stream creates a file but no folders, so the parents come first. The temporary
        // stream below closes at the end of its statement, which puts the text on disk before the
        // caller goes on.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The names in a tree, folders ending in "/", links in "@".
    static std::set<std::string> Tree(const fs::path& root)
    {
        std::set<std::string> names;
        // By default this iterator lists a link to a folder without entering it, so names behind a
        // link do not show up in the set.
        for (const auto& entry : fs::recursive_directory_iterator(root))
        {
            std::string name = entry.path().lexically_relative(root).string();
            // The link test has to come first: is_directory follows links, so a link to a folder
            // would otherwise be marked "/" instead of "@".
            if (entry.is_symlink())
                name += "@";
            else if (entry.is_directory())
                name += "/";
            names.insert(name);
        }
        return names;
    }

    static bool SetAttribute(const fs::path& path, const char* name, const std::string& value)
    {
        // False also where the file system takes no user attributes; callers keep the result and
        // check the copied attribute only if setting it worked.
        return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
    }

    static std::string GetAttribute(const fs::path& path, const char* name)
    {
        char value[256];
        const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
        return length < 0 ? "<none>" : std::string(value, static_cast<size_t>(length));
    }

    static struct stat Stat(const fs::path& path)
    {
        struct stat info
        {
        };
        // lstat describes a link itself, not what it points to.
        lstat(path.c_str(), &info);
        return info;
    }

    fs::path m_root;
};

TEST_F(FolderUtilitiesTest, DeletesEverythingInsideButHiddenNamesWithOrWithoutFinalSlash)
{
    for (const wchar_t* ending : {L"", L"/"})
    {
        const fs::path folder = m_root / "cache";
        const std::wstring given = folder.wstring() + ending;
        Write(folder / "a.txt", "a");
        Write(folder / "sub" / "b.txt", "b");
        Write(folder / "sub" / "deeper" / "c.txt", "c");
        Write(folder / ".hidden", "h");
        Write(folder / "kept" / ".keep", "k");
        // This file goes while .keep beside it stays, so "kept" cannot be removed and the result
        // is false.
        Write(folder / "kept" / "gone.txt", "g");
        // A subfolder holding a hidden name cannot go, which is reported.
        EXPECT_FALSE(DeleteFolderContents(given.c_str())) << ending;
        EXPECT_EQ(Tree(folder), (std::set<std::string>{".hidden", "kept/", "kept/.keep"})) << ending;

        // With "kept" gone, the one hidden name left lies directly in the folder. That keeps no
        // subfolder from being deleted, so the same call now returns true.
        fs::remove_all(folder / "kept");
        Write(folder / "x" / "y.txt", "y");
        EXPECT_TRUE(DeleteFolderContents(given.c_str())) << ending;
        EXPECT_EQ(Tree(folder), std::set<std::string>{".hidden"}) << ending;
        fs::remove_all(folder);
    }
}

TEST_F(FolderUtilitiesTest, LinksInsideAreDeletedWithoutTouchingTheirTargets)
{
    const fs::path outside = m_root / "outside";
    Write(outside / "precious.txt", "keep me");
    Write(outside / "nested" / "also.txt", "keep me too");
    const fs::path folder = m_root / "folder";
    Write(folder / "sub" / "file.txt", "x");
    // Links to folders stand at the top and inside a subfolder, since a delete that followed
    // either would empty the outside tree.
    fs::create_directory_symlink(outside, folder / "dir-link");
    fs::create_directory_symlink(outside / "nested", folder / "sub" / "nested-link");
    fs::create_symlink(outside / "precious.txt", folder / "file-link");
    // The target does not exist, so a check that follows the link would take this entry for
    // missing and leave it behind.
    fs::create_symlink(m_root / "missing", folder / "dangling");

    EXPECT_TRUE(DeleteFolderContents(folder.wstring().c_str()));
    EXPECT_TRUE(Tree(folder).empty());
    EXPECT_EQ(Tree(outside), (std::set<std::string>{"precious.txt", "nested/", "nested/also.txt"}));
    EXPECT_EQ(Read(outside / "precious.txt"), "keep me");
}

TEST_F(FolderUtilitiesTest, MissingFolderOrBadPathIsReported)
{
    EXPECT_FALSE(DeleteFolderContents((m_root / "missing").wstring().c_str()));
    EXPECT_FALSE(DeleteFolderContents(nullptr));
    // 0xD800 is half of a surrogate pair and no character by itself, so this path has no UTF-8
    // form to give to the system.
    const wchar_t badPath[] = {L'/', static_cast<wchar_t>(0xD800), 0};
    EXPECT_FALSE(DeleteFolderContents(badPath));
    EXPECT_EQ(CopyFolder(badPath, m_root.wstring().c_str()), -1);
    // Cleared so that the ENOENT checked below must come from this call and not from an earlier
    // one.
    errno = 0;
    EXPECT_EQ(CopyFolder((m_root / "missing").wstring().c_str(), (m_root / "to").wstring().c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(m_root / "to"));
}

TEST_F(FolderUtilitiesTest, CopyMergesIntoTheTargetWithDataModeAttributesAndFutureTimes)
{
    const fs::path source = m_root / "source";
    const fs::path target = m_root / "target";
    Write(source / "page.htm", "new page");
    Write(source / ".hidden", "hidden");
    // 3 << 20 is 3145728 bytes, enough that a copy which stops after a first small block shows up
    // in the comparison below.
    Write(source / "sub" / "deep" / "image.png", std::string(3 << 20, 'p'));
    fs::create_symlink("page.htm", source / "link");
    fs::permissions(source / "page.htm", fs::perms(0640));
    fs::permissions(source / "sub", fs::perms(0750));
    const bool attributes = SetAttribute(source / "page.htm", "user.quorv", "tagged");
    Write(target / "page.htm", "old page");
    Write(target / "keep.txt", "kept");

    // Times count whole seconds, so the copy is bracketed: if before is 100 and after is 103, a
    // file's time must lie from 100 to 103 plus kCopiedFileTimeOffset.
    const time_t before = time(nullptr);
    ASSERT_EQ(CopyFolder(source.wstring().c_str(), target.wstring().c_str()), 0);
    const time_t after = time(nullptr);

    // Files carry times 30 days after their copy (looked at before reading
    // them changes their access time); folders keep theirs.
    for (const char* name : {"page.htm", "sub/deep/image.png"})
    {
        const struct stat info = Stat(target / name);
        EXPECT_GE(info.st_mtime, before + kCopiedFileTimeOffset) << name;
        EXPECT_LE(info.st_mtime, after + kCopiedFileTimeOffset) << name;
        EXPECT_EQ(info.st_atime, info.st_mtime) << name;
    }

    EXPECT_EQ(Tree(target), (std::set<std::string>{"page.htm", ".hidden", "keep.txt", "link@", "sub/",
                                                   "sub/deep/", "sub/deep/image.png"}));
    EXPECT_EQ(Read(target / "page.htm"), "new page");
    EXPECT_EQ(Read(target / "keep.txt"), "kept");
    EXPECT_EQ(Read(target / "sub" / "deep" / "image.png"), std::string(3 << 20, 'p'));
    // The link is copied as a link with its relative text unchanged, so in the target it points to
    // the target's own page.htm.
    EXPECT_EQ(fs::read_symlink(target / "link"), "page.htm");
    // The mask drops the file type bits of st_mode and keeps the permission bits.
    EXPECT_EQ(Stat(target / "page.htm").st_mode & 07777, 0640u);
    EXPECT_EQ(Stat(target / "sub").st_mode & 07777, 0750u);
    if (attributes)
    {
        EXPECT_EQ(GetAttribute(target / "page.htm", "user.quorv"), "tagged");
    }
    // Adding entries to a folder updates its modification time, so a copy has to set the source's
    // time after the folder is filled.
    EXPECT_EQ(Stat(target / "sub" / "deep").st_mtime, Stat(source / "sub" / "deep").st_mtime);
    // The source is unchanged and no temporary file is left behind.
    EXPECT_EQ(Read(source / "page.htm"), "new page");
    // The six are page.htm, .hidden, link, sub, sub/deep and the image.
    EXPECT_EQ(Tree(source).size(), 6u);
}

TEST_F(FolderUtilitiesTest, CopyIntoItsOwnSubfolderEnds)
{
    const fs::path source = m_root / "source";
    Write(source / "a.txt", "a");
    Write(source / "sub" / "b.txt", "b");
    // The target lies inside the tree being copied, so a walk that picked up its own output would
    // go on without end. The copy gets a.txt and sub/b.txt, but no sub/copy of its own.
    ASSERT_EQ(CopyFolder(source.wstring().c_str(), (source / "sub" / "copy").wstring().c_str()), 0);
    EXPECT_EQ(Read(source / "sub" / "copy" / "a.txt"), "a");
    EXPECT_EQ(Read(source / "sub" / "copy" / "sub" / "b.txt"), "b");
    EXPECT_FALSE(fs::exists(source / "sub" / "copy" / "sub" / "copy"));
}

TEST_F(FolderUtilitiesTest, MoveRenamesFilesAndLeavesTheSourceFoldersEmpty)
{
    const fs::path source = m_root / "resources";
    const fs::path target = m_root / "thumbnails";
    Write(source / "a.png", "a");
    Write(source / "sub" / "b.png", "b");
    fs::create_symlink("a.png", source / "link");
    Write(target / "a.png", "older a");
    // Taken before the move, because the source path is gone afterwards and the inode number is
    // needed for the comparison.
    const struct stat original = Stat(source / "sub" / "b.png");

    ASSERT_EQ(MoveFolder(source.wstring().c_str(), target.wstring().c_str()), 0);
    // Files and links move one by one into folders made in the target, so the source keeps its
    // folder skeleton.
    EXPECT_EQ(Tree(source), std::set<std::string>{"sub/"});
    EXPECT_EQ(Tree(target), (std::set<std::string>{"a.png", "link@", "sub/", "sub/b.png"}));
    EXPECT_EQ(Read(target / "a.png"), "a");
    // A rename keeps the very file.
    EXPECT_EQ(Stat(target / "sub" / "b.png").st_ino, original.st_ino);
}

TEST_F(FolderUtilitiesTest, MoveAcrossFileSystemsCopiesThenRemoves)
{
    const fs::path shm = "/dev/shm";
    // A rename cannot cross file systems. The device numbers must differ, or this test would go
    // through the plain rename instead of the copy.
    if (!fs::is_directory(shm) || Stat(shm).st_dev == Stat(m_root).st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const fs::path source = MakeTempFolder(shm);
    const fs::path target = m_root / "moved";
    Write(source / "sub" / "b.png", "b");
    // An unusual mode: with the common umask 022 a newly created file gets 0644, so 0604 shows
    // that the mode was carried over.
    fs::permissions(source / "sub" / "b.png", fs::perms(0604));
    const bool attributes = SetAttribute(source / "sub" / "b.png", "user.quorv", "moved");
    // The first entry is the access time, the second the modification time, in seconds and
    // nanoseconds.
    timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
    utimensat(AT_FDCWD, (source / "sub" / "b.png").c_str(), times, 0);

    const int result = MoveFolder(source.wstring().c_str(), target.wstring().c_str());
    // The source lies outside m_root, where TearDown does not reach. What is left is noted and the
    // folder removed before the first ASSERT, which could leave the function early.
    const std::set<std::string> left = Tree(source);
    fs::remove_all(source);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(left, std::set<std::string>{"sub/"});
    EXPECT_EQ(Read(target / "sub" / "b.png"), "b");
    const struct stat moved = Stat(target / "sub" / "b.png");
    EXPECT_EQ(moved.st_mode & 07777, 0604u);
    // A moved file keeps its own time, unlike a copied one, whose times are shifted by
    // kCopiedFileTimeOffset.
    EXPECT_EQ(moved.st_mtime, 1100000000);
    if (attributes)
    {
        EXPECT_EQ(GetAttribute(target / "sub" / "b.png", "user.quorv"), "moved");
    }
}

TEST_F(FolderUtilitiesTest, SpecialFilesAreLeftAlone)
{
    const fs::path source = m_root / "source";
    Write(source / "a.txt", "a");
    // Opening a pipe for reading normally blocks until a writer appears, so a copy that treated it
    // as a file could hang. It is skipped, and the result is still 0.
    ASSERT_EQ(mkfifo((source / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(CopyFolder(source.wstring().c_str(), (m_root / "target").wstring().c_str()), 0);
    EXPECT_EQ(Tree(m_root / "target"), std::set<std::string>{"a.txt"});
}

} // namespace
