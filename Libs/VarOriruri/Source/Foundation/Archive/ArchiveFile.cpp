// Saving and opening a whole document as one archive.
#include "Foundation/Archive/ArchiveFile.h"

#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/Files/ReplacingFile.h"
#include "Foundation/Text/TextConversion.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

void SaveArchive(const OsString& path, uint64_t codes, CPersistentObj* root, const ArchiveProgress& progress,
                 const wchar_t* prefix)
{
    CReplacingFile temp;
    if (const int error = temp.Create(path, prefix ? OsToNarrow(prefix) : std::string()))
        ThrowArchiveError(error);
    {
        // The stream writes through its own descriptor of the file created
        // above; the file is never opened again by name.
        const int descriptor = fcntl(temp.Descriptor(), F_DUPFD_CLOEXEC, 0);
        FILE* file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
        if (!file)
        {
            const int error = errno;
            if (descriptor >= 0)
                close(descriptor);
            ThrowArchiveError(error != 0 ? error : kArchiveErrNoErrno);
        }
        CObjOStream out;
        out.SetCodes(codes);
        try
        {
            out.Open(file, root ? root->CountObjects() : 0, progress);
            out.WriteObject(root);
            out.WriteObjects();
        }
        catch (long code)
        {
            out.CloseFile();
            g_theLog.Log(kLogError, "SaveArchive failed errCode=%ld\n", code);
            throw;
        }
        catch (...)
        {
            // An object's own failure (an error object, no memory): the
            // temporary file goes all the same.
            out.CloseFile();
            throw;
        }
    }
    // Keeps the replaced document's mode, syncs and renames over it.
    if (const int error = temp.Commit())
        ThrowArchiveError(error);
}

std::unique_ptr<CPersistentObj> OpenArchive(const OsString& path, uint64_t codes,
                                            const ArchiveProgress& progress)
{
    CObjIStream in;
    in.SetExpectedCodes(codes);
    in.Open(path, progress);
    std::unique_ptr<CPersistentObj> root = in.ReadOwnedObjectOf<CPersistentObj>();
    in.Close();
    return root;
}
