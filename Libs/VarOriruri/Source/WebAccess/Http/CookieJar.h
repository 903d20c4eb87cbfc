#pragma once
// The crawl's cookies: one libcurl share handle that every request joins, so
// concurrent downloads see and keep each other's cookies, written when a
// crawl ends and when the client ends (CBrowserControl::SaveCookies) to the
// cookie file in the Netscape cookie-file format. The
// file is created with mode 0600 before anything is written to it and is
// replaced as a whole, never half written.
#include "Platform/StringTypes.h"

#include <curl/curl.h>
#include <mutex>
#include <string>
#include <vector>

// One cookie of another store (the web views'), to be handed to libcurl.
struct CCookieRecord
{
    utfstring m_domain;
    utfstring m_path;
    utfstring m_name;
    utfstring m_value;
    bool m_secure = false;
    int64_t m_expires = 0; // seconds since 1970; 0 for a session cookie
};

// The Netscape cookie-file line of a cookie, fields separated by tabs:
// domain, "TRUE" when it begins with ".", path, secure, expiry, name, value.
utfstring FormatCookieLine(const CCookieRecord& cookie);

class CCookieJar
{
public:
    // The path may be empty: the cookies are then kept in memory only.
    explicit CCookieJar(std::string path);
    ~CCookieJar();

    CCookieJar(const CCookieJar&) = delete;
    CCookieJar& operator=(const CCookieJar&) = delete;

    // Joins a request's handle to the shared cookies and switches its
    // cookie engine on.
    void Attach(CURL* handle) const;
    // Replaces every cookie by the given ones, through a handle that has
    // joined the jar.
    void Replace(CURL* handle, const std::vector<CCookieRecord>& cookies) const;
    // Writes every cookie to the file, through a handle that has joined the
    // jar; false when the file could not be written.
    bool Save(CURL* handle);

    const std::string& GetPath() const { return m_path; }

private:
    static void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* jar);
    static void UnlockShare(CURL*, curl_lock_data data, void* jar);
    std::mutex& MutexFor(curl_lock_data data);

    std::string m_path;
    CURLSH* m_share = nullptr;
    // One lock per kind of shared data libcurl asks for.
    std::mutex m_cookieLock;
    std::mutex m_dnsLock;
    std::mutex m_otherLock;
    std::mutex m_fileLock; // one writer of the file at a time
};
