#pragma once
// The settings the HTTP client reads for each request, taken from the
// global settings object (g_thePrefs) in one place.
#include "Platform/StringTypes.h"
#include "Settings/AutoLogin.h"

#include <cstdint>

// The bounds of every transfer. A page that passes one of them ends with a
// status of its own (a time-out for the speed bounds).
struct CTransferBounds
{
    // Bytes of one page's body kept, counted after decoding.
    int64_t m_maxPageBytes = 50LL * 1024 * 1024;
    // Bytes of one response's header lines.
    int64_t m_maxHeaderBytes = 256 * 1024;
    // Time to connect, apart from (and never longer than) the page time-out.
    int64_t m_connectTimeoutMs = 30000;
    // A transfer slower than this many bytes a second for this many seconds
    // ends as a time-out.
    int64_t m_lowSpeedBytesPerSecond = 1024;
    int64_t m_lowSpeedSeconds = 30;
};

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
