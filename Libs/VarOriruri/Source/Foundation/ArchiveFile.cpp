// Saving and opening a whole document as one archive.
#include "Foundation/ArchiveFile.h"

#include "Foundation/LogContext.h"
#include "Foundation/ObjIStream.h"
#include "Foundation/ObjOStream.h"
#include "Foundation/PersistentObj.h"
#include "Foundation/WinPort.h"

#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The folder part of a path with its trailing "/", or "" for a bare name.
OsString FolderOf(const OsString& path)
{
    const size_t slash = path.rfind(L'/');
    return slash == OsString::npos ? OsString() : path.substr(0, slash + 1);
}

// A name in the folder that no file has yet.
OsString UnusedTempName(const OsString& folder, const wchar_t* prefix)
{
    unsigned number = static_cast<unsigned>(clock()) ^ (static_cast<unsigned>(GetProcessId()) << 16);
    wchar_t buffer[kTempFileNameSize];
    for (int attempt = 0; attempt < 1000; ++attempt, ++number)
    {
        if (number == 0)
            number = 1;
        MakeTempFileName(folder.c_str(), prefix, number, buffer);
        struct stat info;
        if (lstat(WideToUtf8(buffer).c_str(), &info) != 0 && errno == ENOENT)
            return buffer;
    }
    ThrowArchiveError(EEXIST);
}

// The replacement keeps the permissions of the document it replaces.
void CopyMode(const OsString& from, const OsString& to)
{
    struct stat info;
    if (stat(WideToUtf8(from.c_str()).c_str(), &info) == 0)
        chmod(WideToUtf8(to.c_str()).c_str(), info.st_mode & 07777);
}

void RemoveTemp(const OsString& temp)
{
    if (!DeleteFile(temp.c_str()))
        g_theLog.Log(kLogError, "SaveArchive failed to remove temp file GetLastError=%ld\n",
                     static_cast<long>(GetLastErrorCode()));
}
} // namespace

void SaveArchive(const OsString& path, uint64_t codes, CPersistentObj* root, const ArchiveProgress& progress,
                 const wchar_t* prefix)
{
    const OsString temp = UnusedTempName(FolderOf(path), prefix);
    {
        CObjOStream out;
        out.SetCodes(codes);
        try
        {
            out.Open(temp, root ? root->CountObjects() : 0, progress);
            out.WriteObject(root);
            out.WriteObjects();
        }
        catch (long code)
        {
            out.CloseFile();
            RemoveTemp(temp);
            g_theLog.Log(kLogError, "SaveArchive failed errCode=%ld\n", code);
            throw;
        }
        catch (...)
        {
            // An object's own failure (an error object, no memory): the
            // temporary file goes all the same.
            out.CloseFile();
            RemoveTemp(temp);
            throw;
        }
    }
    CopyMode(path, temp);
    if (!MoveFile(temp.c_str(), path.c_str(), kMoveFileReplaceExisting))
    {
        const int error = errno;
        RemoveTemp(temp);
        ThrowArchiveError(error != 0 ? error : kArchiveErrNoErrno);
    }
}

CPersistentObj* OpenArchive(const OsString& path, uint64_t codes, const ArchiveProgress& progress)
{
    CObjIStream in;
    in.SetExpectedCodes(codes);
    in.Open(path, progress);
    CPersistentObj* root = in.ReadObject();
    in.Close();
    return root;
}
