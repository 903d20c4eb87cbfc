#pragma once
// Copying, moving and emptying folder trees. Symbolic links inside a tree
// are never followed: they are copied or moved as links, and deleted as
// links. A file that replaces one of the same name in the target is written
// beside it and renamed over it, so the target never holds a half-written
// file. Sockets, pipes and device files are left alone.

// Copies the tree of source into target (made when missing; an existing
// target is merged with the copy). Every file keeps its data, mode and
// extended attributes, and gets access and modification times 30 days after
// its copy finished; folders keep their times. Returns 0, or -1 with errno
// set when a step failed (the copy stops there).
int CopyFolder(const wchar_t* source, const wchar_t* target);

// Moves every file of the source tree into the same place under target:
// renamed where both lie on one file system, otherwise copied with its data,
// mode, times and extended attributes and then removed. The source's folders
// stay, emptied. Returns 0, or -1 with errno set.
int MoveFolder(const wchar_t* source, const wchar_t* target);

// Deletes everything inside the folder (which stays) except names that begin
// with a full stop; a subfolder holding such a name is emptied of the rest
// and stays. True when everything else was deleted.
bool DeleteFolderContents(const wchar_t* folder);

// Seconds after its copy that CopyFolder stamps on each copied file.
inline constexpr long kCopiedFileTimeOffset = 2592000;

// Copies a folder tree with CopyFolder for callers that go on whatever the
// outcome (a failure is logged).
void CopyFolderTree(const wchar_t* source, const wchar_t* target);
