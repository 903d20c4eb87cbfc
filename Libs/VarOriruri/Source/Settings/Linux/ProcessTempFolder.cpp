// Private folders in shared places, and the process's temporary folder.
#include "Foundation/Text/TextConversion.h"
#include "Settings/Linux/PrivateFolder.h"
#include "Settings/PrefsStore.h"

#include <cerrno>
#include <cstring>
#include <ftw.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Holds the outcome of the process's one attempt to make its temporary folder, shared by
// GetProcessTempFolder and RemoveProcessTempFolder under m_lock. m_tried stays set after a
// failure, so later callers get the same empty path and the same error text instead of a new
// attempt.
struct CTempFolderState
{
    std::mutex m_lock;
    bool m_tried = false;
    std::string m_path; // without the trailing "/"; empty when it could not be made
    std::string m_error;
};

// A function-local static, because the constructor of g_thePrefs can ask for the folder during
// static initialization, before the namespace-scope objects of this file are sure to exist.
CTempFolderState& State()
{
    static CTempFolderState state;
    return state;
}

int RemoveEntry(const char* path, const struct stat* /*info*/, int type, struct FTW* /*where*/)
{
    // FTW_PHYS reports a symbolic link as FTW_SL: the link goes, its target stays.
    if (type == FTW_DP)
        rmdir(path);
    else
        unlink(path);
    // Zero keeps nftw walking even when a removal failed; RemovePrivateFolder judges the result by
    // looking at the path afterwards.
    return 0;
}

} // namespace

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix, std::string& error)
{
    error.clear();
    std::string pattern = parent + prefix + "XXXXXX";
    // mkdtemp replaces the X's in place, so the buffer must be writable and holds the final path
    // on success.
    if (mkdtemp(pattern.data()))
        return pattern;
    error = "cannot make a private folder in " + parent + ": " + std::strerror(errno);
    return {};
}

bool RemovePrivateFolder(const std::string& path)
{
    struct stat info;
    if (path.empty() || lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // FTW_DEPTH visits the contents before their folder, which rmdir needs since it takes only
    // empty folders; FTW_MOUNT keeps the walk on one file system.
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

OsString GetProcessTempFolder(std::string* error)
{
    CTempFolderState& state = State();
    std::lock_guard hold(state.m_lock);
    if (!state.m_tried)
    {
        state.m_tried = true;
        state.m_path = MakePrivateFolder(OsToUtf8(GetSystemTempFolder()),
                                         "Quorvane" + std::to_string(getpid()) + "-", state.m_error);
    }
    if (error)
        *error = state.m_error;
    return state.m_path.empty() ? OsString() : Utf8ToOs(state.m_path + "/");
}

bool RemoveProcessTempFolder()
{
    CTempFolderState& state = State();
    std::lock_guard hold(state.m_lock);
    return state.m_path.empty() || RemovePrivateFolder(state.m_path);
}
