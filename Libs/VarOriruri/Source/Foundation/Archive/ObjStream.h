#pragma once
// What the archive's output and input streams share: the open file, the
// header, the table of contents, the progress callback, and the way they
// fail.
//
// The archive fails by throwing a bare number (a long), never an error
// object: 0xE000A an inconsistency (CObjStream::Fail), 0xE000B not an
// archive of the expected kind, 0xE000D a failed seek or a malformed or
// unknown entry, 0xE000E a bad header marker, 0xE000F a newer format or
// schema, otherwise the system's error number (108 when there is none). The
// document layer wraps the number into a CReadError or CWriteError with the
// path.
#include "Foundation/Archive/ArchiveHeader.h"
#include "Foundation/Error.h"
#include "Foundation/Archive/Toc.h"

#include <cstdint>
#include <cstdio>
#include <functional>

// Called with (done, total) as objects are written or read.
using ArchiveProgress = std::function<void(int64_t done, int64_t total)>;

// The number thrown for a failed file operation when errno says nothing.
inline constexpr long kArchiveErrNoErrno = 108;

// Limits that a file must respect before the reader reserves memory for it
// or follows it: the entries of a table of contents, and how deeply objects
// created on demand may nest while they are read.
inline constexpr uint32_t kMaxTocEntries = 1u << 24;
inline constexpr int kMaxReadDepth = 2000;
// The largest offset, length or file size the format holds: readers seek
// with 32-bit signed numbers.
inline constexpr int64_t kMaxArchiveOffset = 0x7FFFFFFF;

[[noreturn]] void ThrowArchiveError(long code);
// Throws errno, or 108 when errno is 0.
[[noreturn]] void ThrowArchiveErrno();

class CObjStream
{
public:
    CObjStream(const CObjStream&) = delete;
    CObjStream& operator=(const CObjStream&) = delete;

    // Logs the text at the error level and throws 0xE000A.
    [[noreturn]] static void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Logs the text at the error level and carries on.
    static void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const CArchiveHeader& GetHeader() const { return m_header; }
    const CToc& GetToc() const { return m_toc; }
    CToc& GetToc() { return m_toc; }
    // The current position in the file.
    int64_t Tell() const { return m_position; }

    void ReportProgress(int64_t done, int64_t total) const
    {
        if (m_progress)
            m_progress(done, total);
    }

protected:
    CObjStream();
    // Closes a file that is still open, without reporting anything.
    virtual ~CObjStream();

    // Closes the file; returns 0, or the error number of a failed close.
    int CloseQuietly();

    FILE* m_file = nullptr;
    CArchiveHeader m_header;
    CToc m_toc;
    ArchiveProgress m_progress;
    int64_t m_position = 0;
};
