// Files, folders and paths of the Windows-style layer, over POSIX.
#include "Platform/WinPort.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <sys/stat.h>
#include <unistd.h>

// The result is mkdir's own: 0, or -1 with the reason in errno. Only the last folder of the path
// is made, so its parent must exist, and the umask still narrows the mode 0775. An invalid code
// point in the path throws from WideToUtf8.
int MakeDirectory(const wchar_t* path)
{
    return mkdir(WideToUtf8(path).c_str(), 0775);
}

bool CreateDirectory(const wchar_t* path)
{
    return MakeDirectory(path) == 0;
}

// rmdir takes only an empty folder; one that still has entries stays and the result is false.
bool RemoveDirectory(const wchar_t* path)
{
    return rmdir(WideToUtf8(path).c_str()) == 0;
}

bool DeleteFile(const wchar_t* path)
{
    return unlink(WideToUtf8(path).c_str()) == 0;
}

bool MoveFile(const wchar_t* source, const wchar_t* target, unsigned /*flags*/)
{
    // rename(2) replaces an existing target atomically: the target is never
    // removed first, so a failed move leaves the old file in place.
    return rename(WideToUtf8(source).c_str(), WideToUtf8(target).c_str()) == 0;
}

int OpenFile(FILE** stream, const wchar_t* path, const wchar_t* mode)
{
    *stream = fopen(WideToUtf8(path).c_str(), WideToUtf8(mode).c_str());
    return *stream ? 0 : errno;
}

// TMPDIR is copied as it stands, with no slash added. Since MakeTempFileName joins its parts
// without a separator, the folder has to end in "/" by then. The size must be at least 1, because
// wcslen relies on the terminator that WcsCopyN writes.
size_t GetTempFolder(size_t size, wchar_t* buffer)
{
    const char* tmp = std::getenv("TMPDIR");
    const OsString wide = Utf8ToWide(tmp ? tmp : "");
    WcsCopyN(buffer, size, wide.c_str());
    return std::wcslen(buffer);
}

unsigned MakeTempFileName(const wchar_t* folder, const wchar_t* prefix, unsigned number, wchar_t* buffer)
{
    if (number == 0)
        number = static_cast<unsigned>(clock());
    // Folder "/tmp/", prefix "ab" and number 7 give "/tmp/ab7.tmp". Only the name is built; no
    // file is created or looked for.
    FormatBufferW(buffer, kTempFileNameSize, L"%ls%ls%d.tmp", folder ? folder : L"", prefix ? prefix : L"",
                  static_cast<int>(number));
    return number;
}

int GetLastErrorCode()
{
    return errno;
}

void SplitPath(const wchar_t* path, wchar_t* drive, size_t driveSize, wchar_t* dir, size_t dirSize,
               wchar_t* name, size_t nameSize, wchar_t* ext, size_t extSize)
{
    // Each buffer is emptied first, so a part that the path lacks reads as an empty string. The
    // drive gets no other value.
    for (auto [buffer, size] :
         {std::pair{drive, driveSize}, {dir, dirSize}, {name, nameSize}, {ext, extSize}})
        if (buffer && size > 0)
            buffer[0] = 0;
    OsString rest(path ? path : L"");
    if (const size_t dot = rest.rfind(L'.'); dot != OsString::npos)
    {
        if (ext && extSize > 0)
            WcsCopyN(ext, extSize, rest.c_str() + dot);
        // The extension is cut off before the slash is looked for. "/a/b.txt" gives "/a/", "b" and
        // ".txt"; "/a.b/c" gives "/", "a" and ".b/c". In both cases the parts joined in order form
        // the path again, which is what MakePath does.
        rest.resize(dot);
    }
    const size_t slash = rest.rfind(L'/');
    const size_t nameStart = slash == OsString::npos ? 0 : slash + 1;
    if (name && nameSize > 0)
        WcsCopyN(name, nameSize, rest.c_str() + nameStart);
    if (dir && dirSize > 0)
        WcsCopyN(dir, dirSize, rest.substr(0, nameStart).c_str());
}

int MakePath(wchar_t* buffer, size_t size, const wchar_t* /*drive*/, const wchar_t* dir, const wchar_t* name,
             const wchar_t* ext)
{
    OsString joined(dir ? dir : L"");
    joined += name ? name : L"";
    joined += ext ? ext : L"";
    return WcsCopyN(buffer, size, joined.c_str());
}

int GetFileTitleA(const char* path, char* buffer, size_t size)
{
    std::string title(path ? path : "");
    // The folder goes first, so unlike in SplitPath a dot in a folder name does not count:
    // "/a.b/c" gives "c".
    if (const size_t slash = title.rfind('/'); slash != std::string::npos)
        title.erase(0, slash + 1);
    if (const size_t dot = title.rfind('.'); dot != std::string::npos)
        title.resize(dot);
    StrLCopy(buffer, size, title.c_str());
    return 0;
}
