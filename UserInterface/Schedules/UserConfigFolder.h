#pragma once
// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config. Read anew at each call.
#include <filesystem>

std::filesystem::path UserConfigFolder();
