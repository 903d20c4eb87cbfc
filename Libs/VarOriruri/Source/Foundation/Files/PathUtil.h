#pragma once
// Splitting and rewriting local paths, and asking the file system about them.
// Paths are wide texts; the file system sees their UTF-8 form. Results go
// into a caller's buffer of the given size in characters, always terminated.
#include "Platform/StringTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Rewrites path separators as "/" up to the first "?"; "/" already is the
// separator here, so the text never changes.
void NormalizeSlashes(char* url);

// Replaces everything after the last "." of the whole path (which may lie in
// a folder name) by the extension, with or without its leading ".". A path
// without any "." is copied unchanged.
void ReplaceExtension(const wchar_t* path, const wchar_t* extension, wchar_t* buffer, size_t size);
// The file name without its folder and extension.
void GetFileTitle(const wchar_t* path, wchar_t* buffer, size_t size);
// The last component of the path as basename(3) gives it.
void GetBaseName(const wchar_t* path, wchar_t* buffer, size_t size);
// The path up to and including its last "/"; a path without "/" is copied whole.
void GetDirectory(const wchar_t* path, wchar_t* buffer, size_t size);

// Size in bytes, or -1 when the path cannot be examined.
int64_t GetFileSize(const wchar_t* path);
// True for any existing file or folder.
bool FileExists(const wchar_t* path);
// True when the path lies inside the folder (or is the folder) once both
// are made absolute, their links followed and their "." and ".." removed.
// A path that does not exist yet counts by its existing part. An empty
// path or folder is never inside.
bool IsPathInsideFolder(const std::string& path, const std::string& folder);
