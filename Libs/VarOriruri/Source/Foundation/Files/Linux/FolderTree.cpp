// Folder trees over the *at() calls: every step works relative to an open
// folder and never follows a symbolic link below the folder it was given.
#include "Foundation/Files/FolderUtilities.h"

#include "Platform/WinPort.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{

// Masks the file type out of st_mode and leaves the permissions with the set-id and sticky bits,
// which is what fchmod takes.
constexpr mode_t kPermissionBits = 07777;
constexpr size_t kCopyChunk = 1 << 20;
constexpr int kTempNameAttempts = 100;

// An open file descriptor, closed when the object goes.
class CFd
{
public:
    CFd() = default;
    // Takes the result of an open call as it is: a failed call gives -1, which IsOpen reports and
    // Reset does not close.
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() { Reset(); }
    CFd(CFd&& other) noexcept : m_fd(other.Release()) {}
    CFd& operator=(CFd&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    void Reset()
    {
        if (m_fd >= 0)
        {
            // Callers report failure through errno after descriptors have gone out of scope, so a
            // close on the way out must not change it.
            const int saved = errno;
            close(m_fd);
            errno = saved;
        }
        m_fd = -1;
    }

    int m_fd = -1;
};

// The names inside an open folder but "." and "..", read through a
// duplicate of its descriptor so the caller's stays usable.
bool ListFolder(int folder, std::vector<std::string>& names)
{
    // closedir closes the descriptor that its stream was made from, so the stream gets a duplicate
    // and the caller's stays open for the *at() calls.
    const int copy = dup(folder);
    if (copy < 0)
        return false;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(copy), closedir);
    if (!dir)
    {
        close(copy);
        return false;
    }
    // The duplicate shares its read position with the caller's descriptor; without the rewind, a
    // folder that was listed before would seem empty.
    rewinddir(dir.get());
    errno = 0;
    while (const dirent* entry = readdir(dir.get()))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        // readdir returns null both at the end and on an error, and errno alone tells them apart.
        // It is cleared before each call because the work in between may have set it.
        errno = 0;
    }
    return errno == 0;
}

CFd OpenFolderAt(int folder, const char* name)
{
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, even one put there after
    // the caller's fstatat, so the walk cannot leave the tree.
    return CFd(openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool EmptyFolder(int folder)
{
    std::vector<std::string> names;
    // A failure is noted here and the loop goes on, so one entry that cannot be deleted does not
    // keep the others from being tried.
    bool complete = ListFolder(folder, names);
    for (const std::string& name : names)
    {
        // Hidden names are not part of what is deleted.
        if (name[0] == '.')
            continue;
        struct stat info;
        // Looks at a link itself and not at what it points to: a link to a folder goes to the
        // plain unlinkat below, and the folder behind it keeps its contents.
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            complete = false;
            continue;
        }
        if (S_ISDIR(info.st_mode))
        {
            const CFd sub = OpenFolderAt(folder, name.c_str());
            if (!sub.IsOpen() || !EmptyFolder(sub.Get()))
                complete = false;
            if (unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
                complete = false;
        }
        else if (unlinkat(folder, name.c_str(), 0) != 0)
            complete = false;
    }
    return complete;
}

// Copies the extended attributes that the target can take; a file system
// without them, or a name space closed to this process, is passed over.
bool CopyExtendedAttributes(int from, int to)
{
    // The first call asks for the size and the second fetches the list. The extra byte keeps the
    // buffer from being empty, since a size of 0 would make the second call a size query again.
    // The values below are read the same way.
    ssize_t size = flistxattr(from, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    std::vector<char> names(static_cast<size_t>(size) + 1);
    size = flistxattr(from, names.data(), names.size());
    if (size < 0)
        return false;
    std::vector<char> value;
    // The list is a run of zero-terminated names: for user.a and user.bc the size is 15, and at
    // goes from 0 to 7 to 15, where the loop ends.
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(strlen(names.data() + at)) + 1)
    {
        const char* name = names.data() + at;
        const ssize_t length = fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            return false;
        value.resize(static_cast<size_t>(length) + 1);
        const ssize_t got = fgetxattr(from, name, value.data(), value.size());
        if (got < 0)
            return false;
        if (fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0) != 0 && errno != ENOTSUP &&
            errno != EPERM)
            return false;
    }
    return true;
}

bool CopyData(int from, int to)
{
    bool useRange = true;
    std::vector<char> buffer;
    for (;;)
    {
        if (useRange)
        {
            // With null offsets the call uses and advances the positions of both descriptors, so
            // each round continues where the last one ended; 0 means the end of the source.
            const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, kCopyChunk, 0);
            if (copied > 0)
                continue;
            if (copied == 0)
                return true;
            // These errors mean that the kernel or the file systems cannot copy this way, so the
            // loop changes to read and write for good. What was already copied stays, because both
            // file positions stand just behind it.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return false;
            useRange = false;
            buffer.resize(kCopyChunk);
        }
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got == 0)
            return true;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take less than it was given: if 600 of 1000 bytes go out, the next call starts
        // at byte 600 with the remaining 400. An interrupted call leaves done unchanged and is
        // repeated.
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put = write(to, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR)
                return false;
            if (put > 0)
                done += put;
        }
    }
}

// Makes a new file or link (make(candidate)) under a hidden name of its own
// beside name and gives that name back; make returns false with errno
// EEXIST when the candidate is taken, and false on any other failure.
template <class Make> bool MakeTempBeside(const std::string& name, std::string& tempName, Make make)
{
    // Shared by all threads of the process, so two copies running at once draw different numbers;
    // the process id keeps apart the names of different processes.
    static std::atomic<unsigned> s_counter{0};
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt)
    {
        char suffix[64];
        FormatBuffer(suffix, sizeof suffix, sizeof suffix - 1, ".%d-%u.tmp", GetProcessId(),
                     s_counter.fetch_add(1));
        // For report.txt, process 412 and counter 7 this gives .report.txt.412-7.tmp. The name is
        // cut to 200 bytes so that the dot and the suffix still fit into the usual limit of 255
        // bytes for a file name.
        tempName = "." + name.substr(0, 200) + suffix;
        if (make(tempName))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

enum class Stamp
{
    KeepSourceTimes,
    ThirtyDaysAhead,
};

// Must come after the last write to the file or folder, because writing sets a new modification
// time.
bool SetFileTimes(int fd, const struct stat& source, Stamp stamp)
{
    timespec times[2];
    if (stamp == Stamp::ThirtyDaysAhead)
    {
        const time_t when = time(nullptr) + kCopiedFileTimeOffset;
        times[0] = {when, 0};
        times[1] = {when, 0};
    }
    else
    {
        times[0] = source.st_atim;
        times[1] = source.st_mtim;
    }
    return futimens(fd, times) == 0;
}

// Copies one regular file into the target folder under the same name,
// through a file beside it that is renamed over the name at the end.
bool CopyRegularFile(int fromFolder, int toFolder, const std::string& name, const struct stat& info,
                     Stamp stamp)
{
    // O_NONBLOCK keeps the open from waiting for a writer if the name has become a pipe since it
    // was examined.
    const CFd from(openat(fromFolder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!from.IsOpen())
        return false;
    CFd to;
    std::string tempName;
    if (!MakeTempBeside(name, tempName,
                        [&](const std::string& candidate)
                        {
                            // O_EXCL fails with EEXIST on a name that is taken, which makes
                            // MakeTempBeside try the next one. Mode 0600 keeps the contents from
                            // other users until the final mode is set.
                            to = CFd(openat(toFolder, candidate.c_str(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
                            return to.IsOpen();
                        }))
        return false;
    // The order matters. The times follow the data, which would change them; close comes before
    // the rename because a late write error may show up there; and the rename is last, so an
    // earlier failure leaves an existing file of that name untouched. Release gives up the
    // descriptor so that the destructor does not close it a second time.
    const bool written = CopyData(from.Get(), to.Get()) && CopyExtendedAttributes(from.Get(), to.Get()) &&
                         fchmod(to.Get(), info.st_mode & kPermissionBits) == 0 &&
                         SetFileTimes(to.Get(), info, stamp) && close(to.Release()) == 0 &&
                         renameat(toFolder, tempName.c_str(), toFolder, name.c_str()) == 0;
    if (!written)
    {
        const int saved = errno;
        unlinkat(toFolder, tempName.c_str(), 0);
        errno = saved;
    }
    return written;
}

bool CopySymbolicLink(int fromFolder, int toFolder, const std::string& name, const struct stat& info)
{
    // The byte beyond the reported size holds the terminator and also reveals a cut: readlinkat
    // shortens a long target without an error, so for a size of 10 the buffer has 11 bytes and a
    // length of 11 is refused. A reported size of 0 gives a buffer of 256 bytes.
    std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = readlinkat(fromFolder, name.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size())
    {
        if (length >= 0)
            errno = ENAMETOOLONG;
        return false;
    }
    target[static_cast<size_t>(length)] = 0;
    std::string tempName;
    if (!MakeTempBeside(name, tempName,
                        [&](const std::string& candidate)
                        { return symlinkat(target.data(), toFolder, candidate.c_str()) == 0; }))
        return false;
    // Renaming over the name replaces an existing file or link in one step, which symlinkat cannot
    // do, as it fails on a name that exists.
    if (renameat(toFolder, tempName.c_str(), toFolder, name.c_str()) != 0)
    {
        const int saved = errno;
        unlinkat(toFolder, tempName.c_str(), 0);
        errno = saved;
        return false;
    }
    return true;
}

enum class TreeMode
{
    Copy,
    Move,
};

struct TreeCopy
{
    TreeMode mode;
    // The target's root, which a source tree holding it must not copy into
    // itself again.
    dev_t targetDevice;
    ino_t targetInode;
};

bool CopyTree(const TreeCopy& job, int fromFolder, int toFolder);

// Makes or opens the target folder for a source folder; a folder made here
// gets the source's mode, attributes and times once it is filled.
bool CopySubfolder(const TreeCopy& job, int fromFolder, int toFolder, const std::string& name,
                   const struct stat& info)
{
    // When /a is copied into /a/b, the walk through /a meets b, the target itself, and would copy
    // it into itself without end. Device and inode identify the folder whatever path led to it.
    // Returning true lets the rest of the tree go on.
    if (info.st_dev == job.targetDevice && info.st_ino == job.targetInode)
        return true;
    const CFd from = OpenFolderAt(fromFolder, name.c_str());
    if (!from.IsOpen())
        return false;
    // The folder starts with mode 0700 so that it can be filled even when the source's mode
    // forbids writing. A folder that exists already is merged with the copy; if the name belongs
    // to a file or a link, the open below fails.
    const bool made = mkdirat(toFolder, name.c_str(), 0700) == 0;
    if (!made && errno != EEXIST)
        return false;
    const CFd to = OpenFolderAt(toFolder, name.c_str());
    if (!to.IsOpen() || !CopyTree(job, from.Get(), to.Get()))
        return false;
    // A folder that was there before keeps its own mode, attributes and times.
    if (!made)
        return true;
    // Comes after the filling, since new entries change the folder's modification time. info was
    // read before the source folder was opened, so it still has the times from before a move took
    // files out.
    return CopyExtendedAttributes(from.Get(), to.Get()) &&
           fchmod(to.Get(), info.st_mode & kPermissionBits) == 0 &&
           SetFileTimes(to.Get(), info, Stamp::KeepSourceTimes);
}

bool CopyTree(const TreeCopy& job, int fromFolder, int toFolder)
{
    // The names are collected before the first file is touched, so entries that a move removes
    // cannot disturb the listing. The first failure ends the walk, and what was copied or moved
    // until then stays.
    std::vector<std::string> names;
    if (!ListFolder(fromFolder, names))
        return false;
    for (const std::string& name : names)
    {
        struct stat info;
        if (fstatat(fromFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        // Folders are walked even in a move and not renamed whole, so that they merge with folders
        // of the same name in the target.
        if (S_ISDIR(info.st_mode))
        {
            if (!CopySubfolder(job, fromFolder, toFolder, name, info))
                return false;
            continue;
        }
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            continue;
        if (job.mode == TreeMode::Move)
        {
            // One atomic step where both folders lie on one file system.
            if (renameat(fromFolder, name.c_str(), toFolder, name.c_str()) == 0)
                continue;
            // EXDEV means two different file systems: the entry is then copied below and its
            // source deleted. Other errors end the move.
            if (errno != EXDEV)
                return false;
        }
        const bool copied = S_ISLNK(info.st_mode)
                                ? CopySymbolicLink(fromFolder, toFolder, name, info)
                                : CopyRegularFile(fromFolder, toFolder, name, info,
                                                  job.mode == TreeMode::Copy ? Stamp::ThirtyDaysAhead
                                                                             : Stamp::KeepSourceTimes);
        if (!copied)
            return false;
        // The source is deleted after its copy has taken its final name, so a failure before this
        // point leaves the source file in place.
        if (job.mode == TreeMode::Move && unlinkat(fromFolder, name.c_str(), 0) != 0)
            return false;
    }
    return true;
}

// A wide path as the file system's bytes; false (errno EINVAL) for text
// that is no valid path.
bool ToNarrowPath(const wchar_t* path, std::string& narrow)
{
    try
    {
        if (path && *path)
        {
            narrow = WideToUtf8(path);
            return true;
        }
    }
    catch (const std::range_error&)
    {
    }
    // A null or empty path and text that WideToUtf8 rejects with an exception both end here.
    errno = EINVAL;
    return false;
}

int CopyFolderTree(const wchar_t* source, const wchar_t* target, TreeMode mode)
{
    std::string from;
    std::string to;
    if (!ToNarrowPath(source, from) || !ToNarrowPath(target, to))
        return -1;
    // Opened without O_NOFOLLOW, as is the target, so the two root folders may be given as links;
    // below them links are not followed.
    const CFd fromFolder(open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fromFolder.IsOpen())
        return -1;
    struct stat sourceInfo;
    if (fstat(fromFolder.Get(), &sourceInfo) != 0)
        return -1;
    // mkdir makes the last folder of the path and no more, so the target's parent must exist.
    const bool made = mkdir(to.c_str(), 0700) == 0;
    if (!made && errno != EEXIST)
        return -1;
    const CFd toFolder(open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat targetInfo;
    if (!toFolder.IsOpen() || fstat(toFolder.Get(), &targetInfo) != 0)
        return -1;
    // Taken from the opened target, so it also identifies a folder that was made just now inside
    // the source, before the walk comes across it.
    const TreeCopy job{mode, targetInfo.st_dev, targetInfo.st_ino};
    if (!CopyTree(job, fromFolder.Get(), toFolder.Get()))
        return -1;
    // As in CopySubfolder, a target made here gets the source's properties once it is full, from
    // the values read before the walk.
    if (made && !(CopyExtendedAttributes(fromFolder.Get(), toFolder.Get()) &&
                  fchmod(toFolder.Get(), sourceInfo.st_mode & kPermissionBits) == 0 &&
                  SetFileTimes(toFolder.Get(), sourceInfo, Stamp::KeepSourceTimes)))
        return -1;
    return 0;
}

} // namespace

int CopyFolder(const wchar_t* source, const wchar_t* target)
{
    return CopyFolderTree(source, target, TreeMode::Copy);
}

int MoveFolder(const wchar_t* source, const wchar_t* target)
{
    return CopyFolderTree(source, target, TreeMode::Move);
}

bool DeleteFolderContents(const wchar_t* folder)
{
    std::string path;
    if (!ToNarrowPath(folder, path))
        return false;
    // The folder itself may be reached through a link; nothing inside it is.
    const CFd opened(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The emptying runs relative to the open descriptor, so it stays with this folder even if the
    // path is renamed meanwhile.
    return opened.IsOpen() && EmptyFolder(opened.Get());
}
