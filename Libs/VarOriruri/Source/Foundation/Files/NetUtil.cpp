/*
 * Moves a finished temporary file over its target and turns a conversion exception or a failed
 * move into a logged false.
 */
#include "Foundation/Files/NetUtil.h"

#include "Foundation/LogContext.h"
#include "Platform/WinPort.h"

#include <cerrno>
#include <stdexcept>

bool CNetUtil::RenameTempFile(const wchar_t* tempPath, const wchar_t* targetPath)
{
    if (!tempPath || !targetPath)
        return false;
    // Cleared first, so the log line cannot show an errno left by an earlier call.
    errno = 0;
    bool moved = false;
    try
    {
        moved = MoveFile(tempPath, targetPath, kMoveFileReplaceExisting | kMoveFileCopyAllowed);
    }
    catch (const std::range_error&)
    {
        errno = EINVAL; // a path that holds no valid characters names no file
    }
    if (!moved)
        g_theLog.Log(kLogError, "CNetUtil::RenameTempFile: failed to move %ls to %ls errno=%d\n", tempPath,
                     targetPath, errno);
    return moved;
}
