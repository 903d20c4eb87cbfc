// Errors, their texts and their reporting.
#include "Foundation/Error.h"

#include "Foundation/Text/FormatString.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/WinPort.h"
#include "Platform/AppHost.h"

#include <climits>
#include <cstring>
#include <cwchar>

namespace
{

constexpr size_t kReportBufferSize = 512;
constexpr size_t kHostTextSize = 1281;

struct MessageEntry
{
    long code;
    const char* text;
};

// Two codes share one text on purpose (corrupt contents).
constexpr MessageEntry kMessages[] = {
    {0xE0003, "There is not enough free memory to complete this operation.Free some disk space or close some "
              "applications and documents and try again."},
    {0xE0004, "The application cannot run because the directory '%ls' could not be found."},
    {0xE0006, "The file contents are corrupt."},
    {0xE000A, "Cannot complete the operation because of an internal error. If the problem persists please "
              "contact Technical Support."},
    {0xE000B, "The file was produced by a different application."},
    {0xE000D, "The file is corrupt or was produced by a newer version of the application."},
    {0xE000E, "The file contents are corrupt."},
    {0xE000F, "The file was produced by an newer version of the application."},
    {0xE0015,
     "Invalid template file '%ls'. Template files must contain the HTML comment: <!--QUORVANE MAP-->"},
    {0xE0016, "Can not open HTML template file '%ls'"},
    {0xE0017, "Can not save because the HTML template file is invalid. Template files must contain the HTML "
              "comment: <!--QUORVANE MAP-->"},
    {0xE0018, "Can not save because the HTML template file '%ls' could not be found."},
    {0xE001F, "Failed to load the rule file %ls."},
    {0xE0020, "Failed to download rules from the update site %ls."},
    {0xE002B, "The address specified was invalid. You can only scan HTTP and HTTPS addresses."},
};

const char* FindMessage(long code)
{
    for (const MessageEntry& entry : kMessages)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}

// glibc offers the GNU strerror_r (returns the text, which may not be in
// the buffer); other C libraries the POSIX one (returns a status). Either
// way the result is a terminated text.
[[maybe_unused]] const char* StrErrorResult(const char* result, const char* /*buffer*/)
{
    return result ? result : "";
}

[[maybe_unused]] const char* StrErrorResult(int result, const char* buffer)
{
    return result == 0 ? buffer : "";
}

utfstring LibraryErrorText(long code)
{
    if (code < INT_MIN || code > INT_MAX)
        return FormatString("Unknown error %ld", code);
    char buffer[kReportBufferSize] = "";
    const char* text = StrErrorResult(strerror_r(static_cast<int>(code), buffer, sizeof buffer), buffer);
    buffer[sizeof buffer - 1] = 0;
    if (!*text)
        return FormatString("Unknown error %ld", code);
    return utfstring(text, strnlen(text, kReportBufferSize - 1));
}

// Cuts UTF-8 text to at most max bytes without splitting a character.
void CutUtf8(utfstring& text, size_t max)
{
    if (text.size() <= max)
        return;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

// Copies text into a caller's buffer, cut to fit and terminated; returns the
// characters copied.
size_t CopyOut(const OsString& text, wchar_t* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    const size_t count = text.size() < size - 1 ? text.size() : size - 1;
    wmemcpy(buffer, text.data(), count);
    buffer[count] = 0;
    return count;
}

// The host text for the id formatted with a path.
OsString HostText(uint32_t id, const OsString* path)
{
    wchar_t text[kHostTextSize];
    AppLoadString(id, text, kHostTextSize);
    if (!path)
        return OsString(text);
    return FormatStringW(text, path->c_str());
}

// The static out-of-memory error. It is constant-initialised, so it exists
// before any other code of the program runs, and it is never freed.
constexpr int kStaticErrorLine = 71;

} // namespace

struct CStaticMemFullError
{
    static CMemFullError s_error;
};

constinit CMemFullError CStaticMemFullError::s_error(CMemFullError::NoLog{}, __FILE__, kStaticErrorLine);

CError::CError(long code, const char* file, int line, int severity)
    : m_code(code), m_severity(severity), m_file(file), m_line(line)
{
    g_theLog.Log(kLogError, "######### CError::CError err=%ld sev=%d file=%hs line=%d\n", code, severity,
                 file ? file : "", line);
}

size_t CError::GetMessage(wchar_t* buffer, size_t size) const
{
    if (buffer && size)
        buffer[0] = 0;
    return 0;
}

utfstring CError::CodeText(long code, const wchar_t* argument)
{
    utfstring text;
    if (const char* entry = code >= 0xE0003 && code <= 0xE002B ? FindMessage(code) : nullptr)
    {
        // Every table text has words besides its "%ls": an empty result means
        // the argument could not be formatted, and the bare text is shown.
        text = strstr(entry, "%ls") ? FormatString(entry, argument ? argument : L"") : utfstring();
        if (text.empty())
            text = entry;
    }
    else
        text = LibraryErrorText(code);
    CutUtf8(text, kReportBufferSize - 1);
    return text;
}

int CError::Report(const CError* error, unsigned type, const wchar_t* argument)
{
    wchar_t message[kReportBufferSize] = {};
    if (!error || error->GetCode() == 0)
        return 2;
    error->GetMessage(message, kReportBufferSize);
    const OsString codeText = Utf8ToOs(CodeText(error->GetCode(), argument));
    WcsCatN(message, kReportBufferSize, codeText.c_str());
    return AppMessageBox(message, type);
}

void CError::Release(CError* error)
{
    if (error && error != &CStaticMemFullError::s_error)
        delete error;
}

CMemFullError* CMemFullError::GetSafeError(const char* file, int line)
{
    if (file)
        g_theLog.Log(kLogError, "######### CMemFullError::GetSafeError file=%hs line=%d\n", file, line);
    return &CStaticMemFullError::s_error;
}

size_t CReadError::GetMessage(wchar_t* buffer, size_t size) const
{
    return CopyOut(HostText(kTextUnableToOpen, &m_path), buffer, size);
}

size_t CWriteError::GetMessage(wchar_t* buffer, size_t size) const
{
    return CopyOut(HostText(kTextUnableToSave, &m_path), buffer, size);
}

size_t CXslTransformError::GetMessage(wchar_t* buffer, size_t size) const
{
    return CopyOut(HostText(kTextInvalidXsl, nullptr), buffer, size);
}

size_t CMsgError::GetMessage(wchar_t* buffer, size_t size) const
{
    OsString text = m_message;
    if (!text.empty() && text.back() != L'\n')
        text += L'\n';
    return CopyOut(text, buffer, size);
}
