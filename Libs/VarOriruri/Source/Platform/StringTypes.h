#pragma once
// The engine's three string forms.
//  - OsString: 32-bit code points (paths, typed addresses, interface texts).
//  - utfstring: UTF-8 bytes (page content, XML text, pooled strings).
//  - std::string: narrow text, which on this platform is UTF-8 too and serves
//    file-system paths and C library calls.
#include <string>

static_assert(sizeof(wchar_t) == 4, "the engine's wide text is 32-bit code points");

using OsString = std::wstring;
using utfstring = std::string;
