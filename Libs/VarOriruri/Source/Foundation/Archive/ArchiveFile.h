#pragma once
// Saving and opening a whole document as one archive.
//
// SaveArchive never writes the target itself: it writes a temporary file in
// the target's folder (an unpredictable name, created exclusively, never
// through a link) and, only when that file is complete and on the disk,
// renames it over the target in one step, with the replaced document's mode
// (0644 less the umask for a new one). A failed or interrupted save leaves
// the previous document as it was.
//
// Both throw the archive's bare numbers (see ObjStream.h); the caller wraps
// them into a CWriteError or CReadError with the path.
#include "Foundation/Archive/ObjStream.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <memory>

class CPersistentObj;

// Writes the graph under the root to the path with the creator and type
// codes (kSiteDocumentCodes for a site-map document). The temporary file
// starts with the prefix and is removed when the save fails.
void SaveArchive(const OsString& path, uint64_t codes, CPersistentObj* root,
                 const ArchiveProgress& progress = {}, const wchar_t* prefix = L"SIT");
// Reads the archive at the path, which must carry the codes, and returns its
// root object. Objects the root refers to without owning them are deleted
// with the stream: a root class that keeps such references reads itself
// through CObjIStream and keeps them (CObjIStream::KeepUnclaimedIn).
std::unique_ptr<CPersistentObj> OpenArchive(const OsString& path, uint64_t codes,
                                            const ArchiveProgress& progress = {});
