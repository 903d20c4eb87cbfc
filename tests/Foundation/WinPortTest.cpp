#include "Platform/WinPort.h"
#include "Foundation/Files/FileFind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// A fresh folder below the temporary folder, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "quorv-test-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }
    OsString Wide(const std::string& relative = "") const
    {
        return Utf8ToWide((m_path / relative).string().c_str());
    }

private:
    fs::path m_path;
};

} // namespace

TEST(WinPort, StrictConversions)
{
    EXPECT_EQ(WideToUtf8(L"caf\u00e9 \U0001F600"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide("caf\xC3\xA9 \xF0\x9F\x98\x80"), L"caf\u00e9 \U0001F600");
    const wchar_t surrogate[] = {static_cast<wchar_t>(0xDC00), 0};
    EXPECT_THROW(WideToUtf8(surrogate), std::range_error);
    const wchar_t tooBig[] = {static_cast<wchar_t>(0x110000), 0};
    EXPECT_THROW(WideToUtf8(tooBig), std::range_error);
    for (const char* bad : {"\xFF", "\xC3", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80"})
        EXPECT_THROW(Utf8ToWide(bad), std::range_error) << bad;
}

TEST(WinPort, SplitPath)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* dir;
        const wchar_t* name;
        const wchar_t* ext;
    };
    const Case cases[] = {
        {L"/a/b/page.htm", L"/a/b/", L"page", L".htm"},
        {L"/a.d/page", L"/", L"a", L".d/page"},
        {L"page", L"", L"page", L""},
        {L"/dir/", L"/dir/", L"", L""},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases)
    {
        wchar_t drive[8] = L"x", dir[64] = L"x", name[64] = L"x", ext[64] = L"x";
        SplitPath(c.path, drive, 8, dir, 64, name, 64, ext, 64);
        EXPECT_STREQ(drive, L"");
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;

        wchar_t joined[256];
        MakePath(joined, 256, nullptr, dir, name, ext);
        EXPECT_STREQ(joined, c.path);
    }
    // Buffers that are not given are left alone.
    wchar_t name[16];
    SplitPath(L"/x/y.z", nullptr, 0, nullptr, 0, name, 16, nullptr, 0);
    EXPECT_STREQ(name, L"y");
    // A small buffer is cut and terminated.
    wchar_t small[4];
    SplitPath(L"/dir/longname.txt", nullptr, 0, nullptr, 0, small, 4, nullptr, 0);
    EXPECT_STREQ(small, L"lon");

    char title[16];
    EXPECT_EQ(GetFileTitleA("/a.b/report.final.htm", title, sizeof title), 0);
    EXPECT_STREQ(title, "report.final");
}

TEST(WinPort, BoundedNarrowCopies)
{
    char buf[8];
    EXPECT_EQ(StrLCopy(buf, sizeof buf, "1234567"), 0);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(StrLCopy(buf, sizeof buf, "12345678"), kErrTruncated);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(StrLCopy(buf, sizeof buf, "ab"), 0);
    EXPECT_EQ(StrLCat(buf, sizeof buf, "cde"), 0);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(StrLCat(buf, sizeof buf, "fgh"), kErrTruncated);
    EXPECT_STREQ(buf, "abcdefg");

    std::string big(5000, 'q');
    std::vector<char> target(8192, 'z');
    EXPECT_EQ(StrCopy(target.data(), target.size(), big.c_str(), 4096), 0);
    EXPECT_EQ(std::strlen(target.data()), 4095u);
    EXPECT_EQ(StrCopy(buf, sizeof buf, "123456789", 100), kErrTruncated);
    EXPECT_STREQ(buf, "1234567");

    char mem[8] = "abcdefg";
    EXPECT_EQ(MemMove(mem, 8, "0123456789", 10), kErrTruncated);
    EXPECT_STREQ(mem, "abcdefg");
    EXPECT_EQ(MemMove(mem, 8, "xy", 2), 0);
    EXPECT_STREQ(mem, "xycdefg");

    char text[] = "a,b;;c";
    char* state = nullptr;
    std::vector<std::string> tokens;
    for (char* t = StrTok(text, ",;", &state); t; t = StrTok(nullptr, ",;", &state))
        tokens.emplace_back(t);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(WinPort, BoundedWideCopies)
{
    wchar_t buf[6];
    EXPECT_EQ(WcsCopyN(buf, 6, L"abcdefgh"), 0);
    EXPECT_STREQ(buf, L"abcde");
    EXPECT_EQ(WcsCopy(buf, 6, L"xy", 1), 0); // the count is not used
    EXPECT_STREQ(buf, L"xy");
    EXPECT_EQ(WcsCat(buf, 6, L"zzzz", 4), 0);
    EXPECT_STREQ(buf, L"xyzzz");
    EXPECT_EQ(WcsCat(buf, 6, L"q", 1), kErrTruncated); // already full: unchanged
    EXPECT_STREQ(buf, L"xyzzz");
    EXPECT_EQ(WcsCopyN(buf, 6, L"ab"), 0);
    EXPECT_EQ(WcsCatN(buf, 6, L"cdefgh"), 0);
    EXPECT_STREQ(buf, L"abcde");
    EXPECT_EQ(WcsChr(buf, L'c'), buf + 2);
    EXPECT_EQ(WcsChrMutable(buf, L'q'), nullptr);
}

TEST(WinPort, FormattingUsesUtf8AndFullStop)
{
    char narrow[64];
    EXPECT_EQ(FormatBuffer(narrow, sizeof narrow, 0, "%ls %.2f", L"caf\u00e9", 3.5), 10);
    EXPECT_STREQ(narrow, "caf\xC3\xA9 3.50");
    char small[5];
    EXPECT_EQ(FormatBuffer(small, sizeof small, 0, "%s", "123456"), 6);
    EXPECT_STREQ(small, "1234");

    wchar_t wide[32];
    EXPECT_EQ(FormatBufferW(wide, 32, L"%hs-%d-%.1f", "caf\xC3\xA9", 7, 0.25), 10);
    EXPECT_STREQ(wide, L"caf\u00e9-7-0.2");
    wchar_t tiny[4];
    EXPECT_EQ(FormatBufferW2(tiny, 4, L"%ls", L"abcdef"), -1);
    EXPECT_EQ(tiny[3], 0);
}

TEST(WinPort, FilesAndFolders)
{
    TempFolder tmp;
    const OsString dir = tmp.Wide("sub");
    EXPECT_TRUE(CreateDirectory(dir.c_str()));
    EXPECT_EQ(MakeDirectory(dir.c_str()), -1);
    EXPECT_EQ(GetLastErrorCode(), EEXIST);

    const OsString file = tmp.Wide("sub/\u00e9t\u00e9.txt");
    FILE* stream = nullptr;
    ASSERT_EQ(OpenFile(&stream, file.c_str(), L"wb"), 0);
    std::fputs("new", stream);
    std::fclose(stream);
    EXPECT_EQ(OpenFile(&stream, tmp.Wide("missing/x").c_str(), L"rb"), ENOENT);
    EXPECT_EQ(stream, nullptr);

    // Replacing a target is one atomic rename: the old file is never deleted first.
    const OsString target = tmp.Wide("target.txt");
    std::ofstream(tmp.Path() / "target.txt") << "old";
    EXPECT_TRUE(MoveFile(file.c_str(), target.c_str(), kMoveFileReplaceExisting));
    std::ifstream in(tmp.Path() / "target.txt");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "new");
    // A failed move leaves the target as it was.
    EXPECT_FALSE(MoveFile(tmp.Wide("missing").c_str(), target.c_str(), kMoveFileReplaceExisting));
    EXPECT_TRUE(fs::exists(tmp.Path() / "target.txt"));

    EXPECT_TRUE(DeleteFile(target.c_str()));
    EXPECT_FALSE(DeleteFile(target.c_str()));
    EXPECT_TRUE(RemoveDirectory(dir.c_str()));
}

TEST(WinPort, TempNames)
{
    wchar_t name[kTempFileNameSize];
    EXPECT_EQ(MakeTempFileName(L"/tmp/", L"qv", 42, name), 42u);
    EXPECT_STREQ(name, L"/tmp/qv42.tmp");
    const unsigned used = MakeTempFileName(L"/tmp/", L"qv", 0, name);
    EXPECT_NE(used, 0u);
    EXPECT_EQ(OsString(name), L"/tmp/qv" + std::to_wstring(static_cast<int>(used)) + L".tmp");

    const char* saved = std::getenv("TMPDIR");
    const std::string keep = saved ? saved : "";
    setenv("TMPDIR", "/var/tmp/", 1);
    wchar_t folder[64];
    EXPECT_EQ(GetTempFolder(64, folder), 9u);
    EXPECT_STREQ(folder, L"/var/tmp/");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempFolder(64, folder), 0u);
    if (saved)
        setenv("TMPDIR", keep.c_str(), 1);
}

TEST(WinPort, ThreadIdsAreStableAndDistinct)
{
    const unsigned long mine = GetThreadId();
    EXPECT_EQ(GetThreadId(), mine);
    unsigned long other = 0;
    std::thread([&] { other = GetThreadId(); }).join();
    EXPECT_NE(other, mine);
    EXPECT_EQ(GetProcessId(), static_cast<int>(getpid()));
}

TEST(WinPort, Rectangles)
{
    RECT a, b, r;
    SetRect(&a, 0, 0, 0, 10); // empty
    SetRect(&b, 5, 5, 8, 9);
    UnionRect(&r, &a, &b);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 9);
    SetRect(&a, 1, 2, 3, 4);
    SetRect(&b, 10, 10, 10, 20); // empty second still counts with its corners
    UnionRect(&r, &a, &b);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 20);
    OffsetRect(&r, 1, -1);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 1);
    InflateRect(&r, 2, 3);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right, 13);
    EXPECT_EQ(r.bottom, 22);
    SetRectEmpty(&r);
    EXPECT_TRUE(IsRectEmpty(&r));
}

TEST(FileFind, EnumeratesMatches)
{
    TempFolder tmp;
    fs::create_directory(tmp.Path() / "folder");
    std::ofstream(tmp.Path() / "a.rules.xml") << "x";
    std::ofstream(tmp.Path() / "b.rules.xml") << "y";

    CFileFind finder;
    EXPECT_FALSE(finder.FindFile(tmp.Wide("*.nothing").c_str()));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_TRUE(finder.GetFilePath().empty());

    ASSERT_TRUE(finder.FindFile(tmp.Wide("*").c_str()));
    std::set<OsString> names;
    bool more;
    do
    {
        more = finder.FindNextFile();
        names.insert(finder.GetFileName());
        EXPECT_EQ(finder.IsDirectory(), finder.GetFileName() == L"folder");
        EXPECT_FALSE(finder.IsDots());
    } while (more);
    EXPECT_EQ(names, (std::set<OsString>{L"a.rules.xml", L"b.rules.xml", L"folder"}));
    EXPECT_EQ(finder.GetFilePath(), tmp.Wide("folder")); // no trailing "/"
    finder.Close();
    EXPECT_FALSE(finder.FindNextFile());
}
