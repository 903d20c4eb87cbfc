#include "Foundation/Files/ReplacingFile.h"

#include "Foundation/Text/TextConversion.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The folder part of a path with its trailing "/", or "" for a bare name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// 64 random bits as hexadecimal digits: a name nobody can guess ahead.
std::string RandomSuffix()
{
    thread_local std::mt19937_64 generator{(static_cast<uint64_t>(std::random_device{}()) << 32) ^
                                           std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}
} // namespace

CReplacingFile::~CReplacingFile()
{
    Discard();
}

int CReplacingFile::Create(const OsString& target, const std::string& prefix)
{
    const std::string narrow = OsToNarrow(target);
    const std::string start = prefix.empty() ? narrow + "." : FolderOf(narrow) + prefix;
    return Create(target, [&start] { return start + RandomSuffix() + ".tmp"; });
}

int CReplacingFile::Create(const OsString& target, const std::function<std::string()>& nextName)
{
    Discard();
    m_target = OsToNarrow(target);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string temp = nextName();
        // O_EXCL fails on any existing name, a link included; O_NOFOLLOW
        // says so once more. The umask trims the mode of a new document.
        m_fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (m_fd >= 0)
        {
            m_temp = std::move(temp);
            return 0;
        }
        if (errno != EEXIST && errno != ELOOP)
            break;
    }
    return errno ? errno : EEXIST;
}

int CReplacingFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return EBADF;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(m_fd, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

void CReplacingFile::CloseFd()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

int CReplacingFile::Commit(Flush flush)
{
    if (m_temp.empty())
        return EBADF;
    int error = 0;
    // A writer that opened the file by name has finished with it; this
    // descriptor still reaches the same file for the flush.
    if (m_fd < 0)
        m_fd = open(m_temp.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
        error = errno;
    struct stat existing
    {
    };
    if (error == 0 && stat(m_target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        fchmod(m_fd, existing.st_mode & 07777);
    if (error == 0 && flush == Flush::ToDisk && fsync(m_fd) != 0)
        error = errno;
    if (m_fd >= 0 && close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error == 0 && rename(m_temp.c_str(), m_target.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        Discard();
        return error;
    }
    m_temp.clear();
    return 0;
}

void CReplacingFile::Discard()
{
    CloseFd();
    if (!m_temp.empty())
        unlink(m_temp.c_str());
    m_temp.clear();
}
