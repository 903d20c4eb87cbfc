#pragma once
// The engine's errors. A failure throws a pointer to a new heap object of
// this family; the catcher shows it with CError::Report and frees it with
// CError::Release. The one static out-of-memory error (GetSafeError) is
// never freed.
//
//     try { ... throw new CReadError(path, 0xE000D, __FILE__, __LINE__); }
//     catch (CError* error) { CError::Report(error, kMessageBoxError, path.c_str()); CError::Release(error);
//     }
#include "Platform/StringTypes.h"

#include <cstddef>
#include <cstdint>

// Engine error codes.
inline constexpr long kErrMemFull = 0xE0003;
inline constexpr long kErrFolderNotFound = 0xE0004;
inline constexpr long kErrFileCorrupt = 0xE0006;
inline constexpr long kErrInternal = 0xE000A;
inline constexpr long kErrWrongApplication = 0xE000B;
inline constexpr long kErrNewerOrCorrupt = 0xE000D;
inline constexpr long kErrContentsCorrupt = 0xE000E;
inline constexpr long kErrNewerVersion = 0xE000F;
inline constexpr long kErrInvalidTemplate = 0xE0015;
inline constexpr long kErrTemplateOpen = 0xE0016;
inline constexpr long kErrTemplateInvalidOnSave = 0xE0017;
inline constexpr long kErrTemplateMissingOnSave = 0xE0018;
inline constexpr long kErrRuleFileLoad = 0xE001F;
inline constexpr long kErrRuleDownload = 0xE0020;
inline constexpr long kErrInvalidAddress = 0xE002B;

class CError
{
public:
    CError(long code, const char* file, int line, int severity = 0);
    virtual ~CError() = default;

    CError(const CError&) = delete;
    CError& operator=(const CError&) = delete;

    // Writes the error's own text into the buffer (always terminated when
    // size is not 0) and returns its length in characters.
    virtual size_t GetMessage(wchar_t* buffer, size_t size) const;

    long GetCode() const { return m_code; }
    int GetSeverity() const { return m_severity; }
    const char* GetFile() const { return m_file; }
    int GetLine() const { return m_line; }

    // Shows the error: its own text, then the text for its code (the engine's
    // table, else the C library's), through AppMessageBox with the type.
    // The argument fills the code text's "%ls" (an empty text when none is
    // given). Returns 2 when nothing was shown (code 0), else AppMessageBox's
    // result.
    static int Report(const CError* error, unsigned type, const wchar_t* argument = nullptr);
    // Deletes the error unless it is null or the static out-of-memory error.
    static void Release(CError* error);

    // The text for a code (the table's entry filled with the argument, else
    // the C library's text), cut to 511 bytes.
    static utfstring CodeText(long code, const wchar_t* argument = nullptr);

protected:
    struct NoLog
    {
    };
    // Builds without the construction log entry (the static error only).
    constexpr CError(NoLog, long code, const char* file, int line)
        : m_code(code), m_severity(0), m_file(file), m_line(line)
    {
    }

private:
    long m_code;
    int m_severity;
    const char* m_file;
    int m_line;
};

// A failure caused by the user's input.
class CWarning : public CError
{
public:
    using CError::CError;
};

// Ends an operation without a message (code 0).
class CSilentError : public CError
{
public:
    CSilentError(const char* file, int line) : CError(0, file, line) {}
    CSilentError(long code, const char* file, int line) : CError(code, file, line) {}
};

class CFileNotFoundError : public CError
{
public:
    CFileNotFoundError(const char* file, int line) : CError(2, file, line) {}
    CFileNotFoundError(long code, const char* file, int line) : CError(code, file, line) {}
};

class CMemFullError : public CError
{
public:
    CMemFullError(const char* file, int line) : CError(kErrMemFull, file, line) {}

    // The static out-of-memory error; logs the caller when a file is given.
    static CMemFullError* GetSafeError(const char* file = nullptr, int line = 0);

private:
    friend struct CStaticMemFullError;
    constexpr CMemFullError(NoLog tag, const char* file, int line) : CError(tag, kErrMemFull, file, line) {}
};

class CInternalError : public CError
{
public:
    CInternalError(const char* file, int line) : CError(kErrInternal, file, line) {}
    CInternalError(long code, const char* file, int line) : CError(code, file, line) {}
};

class CTemplateError : public CError
{
public:
    using CError::CError;
};

class CReadError : public CError
{
public:
    CReadError(const OsString& path, long code, const char* file, int line)
        : CError(code, file, line), m_path(path)
    {
    }
    size_t GetMessage(wchar_t* buffer, size_t size) const override;
    const OsString& GetPath() const { return m_path; }

private:
    OsString m_path;
};

class CWriteError : public CError
{
public:
    CWriteError(const OsString& path, long code, const char* file, int line)
        : CError(code, file, line), m_path(path)
    {
    }
    size_t GetMessage(wchar_t* buffer, size_t size) const override;
    const OsString& GetPath() const { return m_path; }

private:
    OsString m_path;
};

class CXslTransformError : public CError
{
public:
    CXslTransformError(long code, const char* file, int line) : CError(code, file, line) {}
    size_t GetMessage(wchar_t* buffer, size_t size) const override;
};

class CMsgError : public CError
{
public:
    CMsgError(const OsString& message, long code, const char* file, int line)
        : CError(code, file, line), m_message(message)
    {
    }
    size_t GetMessage(wchar_t* buffer, size_t size) const override;
    const OsString& GetText() const { return m_message; }

private:
    OsString m_message;
};
