#pragma once
// The Windows-style file, string, formatting and geometry calls that the
// engine's portable code is written against, supplied over the C library.
// Functions that report a status return 0, or 34 (ERANGE) when a bounded
// copy had to cut its text.
#include "Platform/StringTypes.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr int kErrTruncated = 34; // ERANGE

// Strict conversions; invalid input throws std::range_error.
std::string WideToUtf8(const wchar_t* text);
OsString Utf8ToWide(const char* text);

// Files and folders (wide paths).
int MakeDirectory(const wchar_t* path);
bool CreateDirectory(const wchar_t* path);
bool RemoveDirectory(const wchar_t* path);
bool DeleteFile(const wchar_t* path);

inline constexpr unsigned kMoveFileReplaceExisting = 1;
inline constexpr unsigned kMoveFileCopyAllowed = 2; // no effect: moves never cross volumes
// Renames atomically; an existing target is replaced in the same step.
bool MoveFile(const wchar_t* source, const wchar_t* target, unsigned flags);
// fopen with a wide mode ("rb", "wb", "w", "wt", "rt"); returns 0 or errno.
int OpenFile(FILE** stream, const wchar_t* path, const wchar_t* mode);
// The value of TMPDIR (empty when unset); returns its length in characters.
size_t GetTempFolder(size_t size, wchar_t* buffer);
inline constexpr size_t kTempFileNameSize = 512;
// "<folder><prefix><number>.tmp" into a buffer of kTempFileNameSize; a number
// of 0 is replaced by the processor clock. Returns the number used.
unsigned MakeTempFileName(const wchar_t* folder, const wchar_t* prefix, unsigned number, wchar_t* buffer);
int GetLastErrorCode();

// Paths. The drive is always empty; the extension runs from the last "." of
// the whole path.
void SplitPath(const wchar_t* path, wchar_t* drive, size_t driveSize, wchar_t* dir, size_t dirSize,
               wchar_t* name, size_t nameSize, wchar_t* ext, size_t extSize);
int MakePath(wchar_t* buffer, size_t size, const wchar_t* drive, const wchar_t* dir, const wchar_t* name,
             const wchar_t* ext);
int GetFileTitleA(const char* path, char* buffer, size_t size);

// Bounded narrow strings.
int StrLCopy(char* target, size_t size, const char* source);
int StrLCat(char* target, size_t size, const char* source);
int StrCopy(char* target, size_t size, const char* source, size_t count);
char* StrTok(char* text, const char* delimiters, char** state);
int MemMove(void* target, size_t size, const void* source, size_t count);

// Bounded wide strings; sizes count characters, the last one is always 0.
int WcsCopy(wchar_t* target, size_t size, const wchar_t* source, size_t count);
int WcsCopyN(wchar_t* target, size_t size, const wchar_t* source);
int WcsCat(wchar_t* target, size_t size, const wchar_t* source, size_t count);
int WcsCatN(wchar_t* target, size_t size, const wchar_t* source);
const wchar_t* WcsChr(const wchar_t* text, wchar_t ch);
wchar_t* WcsChrMutable(wchar_t* text, wchar_t ch);

// Formatting under the UTF-8 locale, which stays in force for the calling
// thread afterwards. The buffer's last element is always 0; the count is ignored.
int FormatBuffer(char* buffer, size_t size, size_t count, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int VFormatBuffer(char* buffer, size_t size, size_t count, const char* format, va_list args);
int FormatBufferW(wchar_t* buffer, size_t size, const wchar_t* format, ...);
int FormatBufferW2(wchar_t* buffer, size_t size, const wchar_t* format, ...);
int VFormatBufferW(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, va_list args);
// Switches the calling thread to the UTF-8 locale.
void UseUtf8Locale();

// Process and thread.
int GetProcessId();
// A stable number for the calling thread (log lines, lock owners).
unsigned long GetThreadId();
void SleepForMs(unsigned milliseconds);
inline void TraceHook(const char* /*sourceFile*/, int /*line*/) {}

// Rectangles: left, top, right, bottom; empty when left == right or top == bottom.
struct RECT
{
    int64_t left;
    int64_t top;
    int64_t right;
    int64_t bottom;
};

void SetRectEmpty(RECT* rect);
void SetRect(RECT* rect, int64_t left, int64_t top, int64_t right, int64_t bottom);
bool IsRectEmpty(const RECT* rect);
void UnionRect(RECT* result, const RECT* first, const RECT* second);
void OffsetRect(RECT* rect, int64_t dx, int64_t dy);
void InflateRect(RECT* rect, int64_t dx, int64_t dy);
