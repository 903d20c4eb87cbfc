// The process's private temporary folder.
#include "Foundation/TextConversion.h"
#include "Settings/PrefsStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct CTempFolderState
{
    std::mutex m_lock;
    bool m_tried = false;
    std::string m_path; // without the trailing "/"; empty when it could not be made
    std::string m_error;
};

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
    return 0;
}

} // namespace

OsString GetProcessTempFolder(std::string* error)
{
    CTempFolderState& state = State();
    std::lock_guard hold(state.m_lock);
    if (!state.m_tried)
    {
        state.m_tried = true;
        const std::string parent = OsToUtf8(GetSystemTempFolder());
        std::string pattern = parent + "Quorvane" + std::to_string(getpid()) + "-XXXXXX";
        // mkdtemp makes a new folder with mode 0700 or fails; it never
        // takes a folder that already exists.
        if (mkdtemp(pattern.data()))
            state.m_path = pattern;
        else
            state.m_error = "cannot make a private folder in " + parent + ": " + std::strerror(errno);
    }
    if (error)
        *error = state.m_error;
    return state.m_path.empty() ? OsString() : Utf8ToOs(state.m_path + "/");
}

bool RemoveProcessTempFolder()
{
    CTempFolderState& state = State();
    std::lock_guard hold(state.m_lock);
    if (state.m_path.empty())
        return true;
    struct stat info;
    if (lstat(state.m_path.c_str(), &info) != 0)
        return errno == ENOENT;
    // Only a real folder of our own is emptied.
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    nftw(state.m_path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    return lstat(state.m_path.c_str(), &info) != 0 && errno == ENOENT;
}
