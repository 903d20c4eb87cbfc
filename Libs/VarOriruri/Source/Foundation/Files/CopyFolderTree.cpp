// Folder-tree copies whose callers go on whatever the outcome.
#include "Foundation/Files/FolderUtilities.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"

#include <cerrno>

void CopyFolderTree(const wchar_t* source, const wchar_t* target)
{
    if (CopyFolder(source, target) != 0)
        g_theLog.Log(kLogError, "CopyFolderTree: copying %hs to %hs failed, errno=%d\n",
                     OsToUtf8(source).c_str(), OsToUtf8(target).c_str(), errno);
}
