#pragma once
// A file written beside its target under a temporary name and moved over the
// target in one step once complete, so that a failed write leaves whatever
// the target held before. Until Commit succeeds the temporary file is
// removed when the object goes away.
//
// The temporary file gets an unpredictable name and is created with
// O_CREAT|O_EXCL|O_NOFOLLOW, so a file or link planted in the folder can
// never receive the data; a new target gets mode 0644 less the umask, a
// replaced one keeps its mode.
#include "Platform/StringTypes.h"

#include <functional>
#include <string>

class CReplacingFile
{
public:
    CReplacingFile() = default;
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Creates an empty temporary file beside the target, its name starting
    // with the prefix (the target's own name when empty). Returns 0 or the
    // errno of the failure.
    int Create(const OsString& target, const std::string& prefix = {});
    // The same with the candidate names taken from the given source, which
    // is asked again whenever a name is already taken (tests plant files).
    int Create(const OsString& target, const std::function<std::string()>& nextName);
    // The temporary file's path, for writers that open it by name.
    const std::string& TempPath() const { return m_temp; }
    // The open descriptor of the temporary file (-1 when none); it stays
    // owned by this object.
    int Descriptor() const { return m_fd; }
    // Appends the bytes to the temporary file. Returns 0 or the errno.
    int Write(const void* data, size_t size);
    // Whether a commit waits until the bytes are on disk. A file the program
    // can make again at any time (a page's thumbnail in the working folder)
    // need not: it is still never seen half written.
    enum class Flush
    {
        ToDisk,
        None,
    };
    // Flushes the temporary file to disk (unless told not to) and moves it
    // over the target, which keeps its permissions. Returns 0 or the errno.
    int Commit(Flush flush = Flush::ToDisk);
    // Removes the temporary file.
    void Discard();

private:
    void CloseFd();

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
};
