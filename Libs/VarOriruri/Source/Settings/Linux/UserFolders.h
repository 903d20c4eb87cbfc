#pragma once
// The user's base folders after the XDG base-directory rules, as UTF-8 paths
// without a trailing "/".
#include <string>

// The home folder: $HOME, else the password database's entry, else "/tmp".
std::string GetUserHome();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string GetUserConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string GetUserDataHome();

// Creates every missing folder of the path, the ones it creates with mode
// 0700. True when the path is a folder afterwards.
bool MakeFolderPath(const std::string& path);
