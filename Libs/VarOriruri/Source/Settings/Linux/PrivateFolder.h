#pragma once
// Private folders in shared places such as /tmp.
#include <string>

// Makes a new folder "<parent><prefix>XXXXXX" with mode 0700 through mkdtemp,
// which never takes a folder that already exists. Returns its path without a
// trailing "/", or the empty text with the reason in error.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix, std::string& error);

// Removes the folder with everything in it without following symbolic links:
// a link inside goes, its target stays. A path that is not a real folder
// owned by this user is left alone. True when the folder is gone.
bool RemovePrivateFolder(const std::string& path);
