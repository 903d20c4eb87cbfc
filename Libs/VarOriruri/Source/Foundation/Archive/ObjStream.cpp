// The archive streams' shared failure handling.
#include "Foundation/Archive/ObjStream.h"

#include "Foundation/LogContext.h"
#include "Platform/WinPort.h"

#include <cerrno>
#include <cstdarg>

void ThrowArchiveError(long code)
{
    throw code;
}

void ThrowArchiveErrno()
{
    // Callers clear errno before the operation, so a number found here is not left over from an
    // earlier call.
    const int error = errno;
    ThrowArchiveError(error != 0 ? error : kArchiveErrNoErrno);
}

namespace
{
void LogError(const char* format, va_list args)
{
    if (!g_theLog.IsOn(kLogError))
        return;
    char text[1024];
    VFormatBuffer(text, sizeof text, sizeof text, format, args);
    // The finished text is passed as an argument, so a percent sign in it is not taken for a
    // conversion.
    g_theLog.Log(kLogError, "%s", text);
}
} // namespace

void CObjStream::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogError(format, args);
    va_end(args);
    ThrowArchiveError(kErrInternal);
}

void CObjStream::Warn(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogError(format, args);
    va_end(args);
}

CObjStream::CObjStream() = default;

CObjStream::~CObjStream()
{
    CloseQuietly();
}

int CObjStream::CloseQuietly()
{
    if (!m_file)
        return 0;
    errno = 0;
    const int result = fclose(m_file);
    // fclose gives up the stream even when it fails, so the pointer is dropped before the result
    // is examined; a second call then returns 0.
    m_file = nullptr;
    if (result == 0)
        return 0;
    return errno != 0 ? errno : static_cast<int>(kArchiveErrNoErrno);
}
