#pragma once
// The settings the HTTP client reads for each request, taken from the
// global settings object (g_thePrefs) in one place.
#include "Foundation/StringTypes.h"

#include <cstdint>

// "AutoLogin" values: 0 never sends a stored password; 1 answers challenges
// with one, but Basic authentication only over https; 2 also allows Basic
// over plain http.
inline constexpr int64_t kAutoLoginOff = 0;
inline constexpr int64_t kAutoLoginAllowPlainBasic = 2;

struct CBrowserSettings
{
    int64_t m_pageTimeoutMs = 180000;
    int64_t m_autoLogin = 0;
    utfstring m_userAgent;
    // The process's temporary folder, ending in "/"; empty when there is none.
    OsString m_tmpDir;
    bool m_useContentSniffing = true;
};

CBrowserSettings ReadBrowserSettings();
