#pragma once
// A file written beside its target under a temporary name and moved over the
// target in one step once complete, so that a failed write leaves whatever
// the target held before. Until Commit succeeds the temporary file is
// removed when the object goes away.
#include "Foundation/StringTypes.h"

#include <string>

class CReplacingFile
{
public:
    CReplacingFile() = default;
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Creates an empty temporary file beside the target. Returns 0 or the
    // errno of the failure.
    int Create(const OsString& target);
    // The temporary file's path, for writers that open it by name.
    const std::string& TempPath() const { return m_temp; }
    // Appends the bytes to the temporary file. Returns 0 or the errno.
    int Write(const void* data, size_t size);
    // Flushes the temporary file to disk and moves it over the target, which
    // keeps its permissions. Returns 0 or the errno.
    int Commit();
    // Removes the temporary file.
    void Discard();

private:
    void CloseFd();

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
};
