/*
 * Checks the helpers that take paths apart, those that look at files, the CFileHandle owner and
 * CNetUtil::RenameTempFile. The text helpers write into a buffer of the caller's with its size in
 * characters, so they run on tables of literals. The others need real files, which PathUtilFiles
 * keeps in a temporary folder made and removed for each test.
 */
#include "Foundation/Files/PathUtil.h"
#include "Foundation/Files/FileHandle.h"
#include "Foundation/Files/NetUtil.h"
#include "Foundation/Text/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

class PathUtilFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quorv-path-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // An empty name gives the path of the folder itself, which the existence test relies on.
    OsString Wide(const std::string& relative) const { return Utf8ToOs((m_folder / relative).string()); }
    void Write(const std::string& relative, const std::string& content) const
    {
        std::ofstream(m_folder / relative, std::ios::binary) << content;
    }

    fs::path m_folder;
};

} // namespace

TEST(PathUtil, ReplaceExtension)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* extension;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"a.b/c", L".htm", L"a.htm"},             // the last "." may be in a folder name
        {L"map.site", L"htm", L"map.htm"},         // the "." is kept
        {L"map.site", L".htm", L"map.htm"},        // and not doubled
        {L"/x/noext", L".htm", L"/x/noext"},       // nothing is added
        {L"/x/y.tar.gz", L"zip", L"/x/y.tar.zip"}, // only the last extension
        {L"", L".htm", L""},
    };
    for (const Case& c : cases)
    {
        wchar_t buffer[64];
        // For "a.b/c" the last dot is the one after "a", so all from there on is replaced and
        // "a.htm" comes out, although the dot belongs to a folder.
        ReplaceExtension(c.path, c.extension, buffer, 64);
        EXPECT_EQ(OsString(buffer), c.expected) << c.path;
    }
    // "page.htm" needs nine characters with its ending zero. Five leave room for four letters, so
    // the result is cut to "page" and still terminated.
    wchar_t small[5];
    ReplaceExtension(L"page.site", L".htm", small, 5);
    EXPECT_EQ(OsString(small), L"page");
}

TEST(PathUtil, SplittingPaths)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* directory;
        const wchar_t* title;
        const wchar_t* base;
    };
    // Without a slash the directory is the whole path again. A final slash makes the title empty,
    // while the base name ignores it and gives "y"; for the root alone it stays "/".
    const Case cases[] = {
        {L"/x/y/z.txt", L"/x/y/", L"z", L"z.txt"},
        {L"z.txt", L"z.txt", L"z", L"z.txt"},
        {L"/x/y/", L"/x/y/", L"", L"y"},
        {L"/", L"/", L"", L"/"},
        {L"/a/caf\u00e9.htm", L"/a/", L"caf\u00e9", L"caf\u00e9.htm"},
    };
    for (const Case& c : cases)
    {
        wchar_t buffer[64];
        GetDirectory(c.path, buffer, 64);
        EXPECT_EQ(OsString(buffer), c.directory) << c.path;
        GetFileTitle(c.path, buffer, 64);
        EXPECT_EQ(OsString(buffer), c.title) << c.path;
        GetBaseName(c.path, buffer, 64);
        EXPECT_EQ(OsString(buffer), c.base) << c.path;
    }
}

TEST(PathUtil, NormalizeSlashesKeepsText)
{
    // An array and not a pointer to a literal, since the text is passed as writable. The double
    // slash after "http:" has to survive.
    char url[] = "http://example.com/a/b?x=/y";
    NormalizeSlashes(url);
    EXPECT_STREQ(url, "http://example.com/a/b?x=/y");
}

TEST_F(PathUtilFiles, SizeAndExistence)
{
    Write("five.txt", "12345");
    EXPECT_EQ(GetFileSize(Wide("five.txt").c_str()), 5);
    EXPECT_EQ(GetFileSize(Wide("missing.txt").c_str()), -1);
    EXPECT_TRUE(FileExists(Wide("five.txt").c_str()));
    EXPECT_TRUE(FileExists(Wide("").c_str())); // the folder itself
    EXPECT_FALSE(FileExists(Wide("missing.txt").c_str()));
    EXPECT_FALSE(FileExists(nullptr));
}

TEST_F(PathUtilFiles, FileHandleClosesAndReportsErrors)
{
    Write("in.txt", "abc");
    CFileHandle file;
    EXPECT_FALSE(file.IsOpen());
    // Open returns the error number itself, 0 meaning success, and a failed call leaves the handle
    // closed and ready for another try.
    EXPECT_EQ(file.Open(Wide("missing/x.txt").c_str(), L"rb"), ENOENT);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(file.Open(Wide("in.txt").c_str(), L"rb"), 0);
    char data[4] = {};
    // Three of the four zeroed bytes are filled, so the last one still ends the text for the
    // comparison below.
    EXPECT_EQ(fread(data, 1, 3, file), 3u);
    EXPECT_STREQ(data, "abc");

    // Moving passes the open file on and leaves the old handle closed, so the file is closed by
    // one owner. The first Close returns true, the second false because nothing is open any more.
    CFileHandle moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_TRUE(moved.Close());
    EXPECT_FALSE(moved.Close());

    // The lone surrogate cannot be converted to a path, which is reported as EINVAL. It also shows
    // that a moved-from handle can be used again.
    const wchar_t badPath[] = {L'/', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(file.Open(badPath, L"rb"), EINVAL);
}

TEST_F(PathUtilFiles, RenameTempFile)
{
    Write("target.txt", "old");
    Write("new.tmp", "new");
    EXPECT_TRUE(CNetUtil::RenameTempFile(Wide("new.tmp").c_str(), Wide("target.txt").c_str()));
    EXPECT_FALSE(FileExists(Wide("new.tmp").c_str()));
    EXPECT_EQ(GetFileSize(Wide("target.txt").c_str()), 3);
    // "old" and "new" are both three bytes long, so the size cannot tell whether the target was
    // replaced; the content can.
    std::ifstream in(m_folder / "target.txt");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "new");

    // A failed move leaves the target as it was.
    EXPECT_FALSE(CNetUtil::RenameTempFile(Wide("missing.tmp").c_str(), Wide("target.txt").c_str()));
    EXPECT_EQ(GetFileSize(Wide("target.txt").c_str()), 3);
    Write("other.tmp", "x");
    // The folder "no" does not exist, so the move fails. The temporary file must stay, and the
    // last step below moves that same file.
    EXPECT_FALSE(CNetUtil::RenameTempFile(Wide("other.tmp").c_str(), Wide("no/folder.txt").c_str()));
    EXPECT_TRUE(FileExists(Wide("other.tmp").c_str()));
    EXPECT_FALSE(CNetUtil::RenameTempFile(nullptr, Wide("target.txt").c_str()));

    // Onto a missing target it simply moves.
    EXPECT_TRUE(CNetUtil::RenameTempFile(Wide("other.tmp").c_str(), Wide("fresh.txt").c_str()));
    EXPECT_EQ(GetFileSize(Wide("fresh.txt").c_str()), 1);
}
