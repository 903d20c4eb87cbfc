#pragma once
// Enumerates the matches of a wildcard pattern. Use: FindFile, then
// FindNextFile and work on the current path until FindNextFile returned false
// (the last match is still worked on). Folders come back without their "/".
#include "Platform/StringTypes.h"

#include <glob.h>

class CFileFind
{
public:
    CFileFind();
    virtual ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // True when the pattern matched something.
    bool FindFile(const wchar_t* pattern);
    bool FindNextFile();
    const OsString& GetFilePath() const { return m_path; }
    OsString GetFileName() const;
    bool IsDirectory() const;
    bool IsDots() const;
    void Close();

private:
    glob_t m_glob{};
    int m_index = -1;
    OsString m_path;
};
