// CFileFind over glob(3).
#include "Foundation/Files/FileFind.h"

#include "Foundation/Text/TextConversion.h"
#include "Platform/WinPort.h"

#include <sys/stat.h>

CFileFind::CFileFind() = default;

CFileFind::~CFileFind()
{
    Close();
}

bool CFileFind::FindFile(const wchar_t* pattern)
{
    Close();
    m_path.clear();
    const int rc = glob(WideToUtf8(pattern).c_str(), GLOB_MARK, nullptr, &m_glob);
    // Set even when glob failed, so that Close hands the result to globfree.
    m_index = 0;
    if (rc == 0 && m_glob.gl_pathc > 0)
        m_path = Utf8ToOs(std::string_view(m_glob.gl_pathv[0]));
    return rc == 0;
}

bool CFileFind::FindNextFile()
{
    if (m_index < 0 || static_cast<size_t>(m_index) >= m_glob.gl_pathc)
        return false;
    m_path = Utf8ToOs(std::string_view(m_glob.gl_pathv[m_index]));
    // GLOB_MARK ends a folder's path with a slash, which would make GetFileName return an empty
    // name; the root "/" stays as it is.
    if (m_path.size() > 1 && m_path.back() == L'/')
        m_path.pop_back();
    // The last match is already in m_path when this returns false: with two matches the calls
    // return true, then false, and both paths count.
    if (static_cast<size_t>(m_index) + 1 >= m_glob.gl_pathc)
        return false;
    ++m_index;
    return true;
}

OsString CFileFind::GetFileName() const
{
    const size_t slash = m_path.rfind(L'/');
    return slash == OsString::npos ? m_path : m_path.substr(slash + 1);
}

bool CFileFind::IsDirectory() const
{
    struct stat st;
    return stat(WideToUtf8(m_path.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CFileFind::IsDots() const
{
    const OsString name = GetFileName();
    return name == L"." || name == L"..";
}

void CFileFind::Close()
{
    if (m_index >= 0)
        globfree(&m_glob);
    m_glob = glob_t{};
    // -1 means that no list is held, so a second Close frees nothing.
    m_index = -1;
}
