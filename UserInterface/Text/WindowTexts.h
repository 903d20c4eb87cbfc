#pragma once
// Texts the window manager computes for its windows.
#include <cstdint>
#include <string>
#include <string_view>

// The program's copyright line, shown in the About window and given to its own pages.
inline constexpr const char* kCopyrightText = "Copyright © 2026 Quorvane Software. All rights reserved.";

// The build number of a version text: what follows its last ".", read as a
// number; -1 when there is no ".", nothing after it, or a value below 1.
int64_t ParseAppBuildNumber(std::string_view version);
// The open/save progress window's label: the operation, a space and the file
// name in double quotation marks; a name of more than 40 characters shows
// as its first 18, "…" and its last 18.
std::string BuildOpenSaveOperationText(std::string_view operation, std::string_view fileName);
