#pragma once
// The callbacks that see one HTTP response while libcurl performs a request:
// header lines fill the request's header record and field dictionary, body
// blocks go to the page's cache file, and the progress callback ends the
// transfer when the scan is cancelled.
#include "Platform/StringTypes.h"
#include "WebAccess/Http/PageHeaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

enum TransferWriteMode : int32_t
{
    kWriteModeUnset = 0,      // no body block seen yet
    kWriteModeRaw = 1,        // bytes as they come
    kWriteModeText = 2,       // line ends normalised to CR LF
    kWriteModeStyleSheet = 3, // a line break after each "}"
};

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using CacheFilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Why a callback ended a transfer early.
enum class TransferStop
{
    None,
    BodyTooLarge,     // the decoded body passed the bound of bytes kept
    HeaderTooLarge,   // one response's header passed its bound
    PasswordRedirect, // a Location carries a user name or password
};

// The working record of one request, shared by its callbacks.
struct TransferContext
{
    int32_t m_writeMode = kWriteModeUnset;
    char m_breakByte = 0;
    int32_t m_previousByte = -1;
    // Every response header field by name (exact case), for the cookie store.
    // It is not cleared between the responses of a redirect chain.
    std::map<utfstring, utfstring> m_fields;
    uint64_t m_contentHash = 0;
    CacheFilePtr m_cacheFile; // none for header-only requests
    CPageHeaders m_headers;
    // Set when a block could not be written to the cache file; the callback
    // then fails the transfer.
    bool m_writeFailed = false;
    // Bounds of the transfer (0 for none): bytes of body kept, counted after
    // decoding, and bytes of one response's header.
    int64_t m_maxBodyBytes = 0;
    int64_t m_maxHeaderBytes = 0;
    int64_t m_headerBytes = 0; // of the current response
    TransferStop m_stop = TransferStop::None;
};

// libcurl's header function: one header line, as received, per call.
size_t HeaderCallback(char* bytes, size_t size, size_t count, void* context);
// libcurl's write function: one block of body bytes per call. Returns fewer
// bytes than given when the cache file refuses them, which ends the transfer.
size_t BodyCallback(char* bytes, size_t size, size_t count, void* context);
// libcurl's transfer-information function: 1 ends the transfer when the user
// cancels the scan or the application is terminating.
int ProgressCallback(void* context, int64_t downloadTotal, int64_t downloadNow, int64_t uploadTotal,
                     int64_t uploadNow);

// Reads the HTTP date after the key (found ignoring case) in the line, in the
// RFC 1123, RFC 850 or asctime form, as GMT.
bool ParseHttpDate(std::string_view line, std::string_view key, TimeTicks& time);

// Enters one header field into the context's field dictionary, its line end
// removed.
void AddResponseField(TransferContext& context, std::string_view name, std::string_view value);

// Flushes and closes the cache file; false when the file could not take all
// of the body, which fails the request.
bool CloseCacheFile(TransferContext& context);
