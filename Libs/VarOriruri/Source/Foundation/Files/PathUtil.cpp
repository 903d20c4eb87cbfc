/*
 * Cuts wide paths up as text and answers questions about real files. The text functions work on a
 * local copy and write the result to the caller's buffer, without looking at the disk. The file
 * queries narrow the path and call stat, while the containment test resolves both paths through
 * std::filesystem first. No state is kept between calls.
 */
#include "Foundation/Files/PathUtil.h"

#include "Foundation/Text/TextConversion.h"
#include "Platform/WinPort.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <vector>

// The POSIX basename, which leaves the GNU one of <cstring> aside.
#include <libgen.h>

void NormalizeSlashes(char* /*url*/)
{
    // Nothing to rewrite: the separator of local paths already is "/".
}

void ReplaceExtension(const wchar_t* path, const wchar_t* extension, wchar_t* buffer, size_t size)
{
    OsString result(path ? path : L"");
    if (const size_t dot = result.rfind(L'.'); dot != OsString::npos)
    {
        result.resize(dot);
        const OsString ext(extension ? extension : L"");
        // "page.htm" becomes "page.txt" for both "txt" and ".txt"; an empty or null extension
        // leaves "page.".
        if (ext.empty() || ext[0] != L'.')
            result += L'.';
        result += ext;
    }
    WcsCopyN(buffer, size, result.c_str());
}

void GetFileTitle(const wchar_t* path, wchar_t* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    SplitPath(path, nullptr, 0, nullptr, 0, buffer, size, nullptr, 0);
}

void GetBaseName(const wchar_t* path, wchar_t* buffer, size_t size)
{
    const std::string narrow = OsToNarrow(path ? path : L"");
    // basename may write into its argument, so it gets a modifiable, terminated copy, which must
    // outlive the returned pointer.
    std::vector<char> copy(narrow.begin(), narrow.end());
    copy.push_back(0);
    const char* base = basename(copy.data());
    WcsCopyN(buffer, size, Utf8ToOs(base ? base : "").c_str());
}

void GetDirectory(const wchar_t* path, wchar_t* buffer, size_t size)
{
    OsString result(path ? path : L"");
    if (const size_t slash = result.rfind(L'/'); slash != OsString::npos)
        result.resize(slash + 1);
    WcsCopyN(buffer, size, result.c_str());
}

int64_t GetFileSize(const wchar_t* path)
{
    struct stat info
    {
    };
    if (!path || stat(OsToNarrow(path).c_str(), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool FileExists(const wchar_t* path)
{
    struct stat info
    {
    };
    return path && stat(OsToNarrow(path).c_str(), &info) == 0;
}

bool IsPathInsideFolder(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty())
        return false;
    std::error_code error;
    // The error_code overload reports failure without throwing, and a path that cannot be resolved
    // counts as outside.
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    // Component by component, so "/a/bc" is not inside "/a/b".
    auto at = resolved.begin();
    for (const auto& part : root)
    {
        // A trailing "/" can leave an empty last component, which the path need not match.
        if (part.empty())
            continue;
        // Running out of components means the path lies above the folder, as "/a" does for "/a/b".
        if (at == resolved.end() || *at != part)
            return false;
        ++at;
    }
    return true;
}
