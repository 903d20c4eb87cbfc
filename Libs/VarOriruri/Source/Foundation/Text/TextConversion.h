#pragma once
// Conversions between the engine's string forms and named character sets.
// Every conversion opens its own converter, so all of these may run on any
// thread at once. None of them throws except for the string types' own
// length errors; invalid input becomes U+FFFD (or is discarded where the
// target is a legacy character set) and conversion goes on.
#include "Platform/StringTypes.h"
#include "Platform/Utf8Encoding.h"

#include <cstddef>
#include <string_view>

// Wide text to UTF-8. The result always passes SanitizeUtf8.
utfstring OsToUtf8(const OsString& text);
utfstring OsToUtf8(const wchar_t* text);
utfstring OsToUtf8(const wchar_t* text, size_t count);
// The same conversion without the pure-ASCII shortcut (same result).
utfstring OsToUtf8NoShortcut(const wchar_t* text, size_t count);

// UTF-8 to wide text. The zero-terminated and utfstring forms stop at the
// first zero byte; the string_view form converts the whole length.
OsString Utf8ToOs(const char* text);
OsString Utf8ToOs(const utfstring& text);
OsString Utf8ToOs(std::string_view text);

// Narrow text is already UTF-8 here: a byte-for-byte copy.
utfstring AnsiToUtf8(const char* text);
utfstring AnsiToUtf8(const std::string& text);

// Wide text to a narrow string for the C library and libxml2, cut at the
// first zero byte.
std::string OsToNarrow(const OsString& text);
std::string OsToNarrow(const wchar_t* text);

// Text in the named character set (upper-cased before use) to wide text.
OsString CharsetToOs(const char* text, const char* charset);
// Wide text to the named character set; characters it cannot hold are dropped.
std::string OsToCharset(const wchar_t* text, const char* charset);

utfstring CodePointToUtf8(char32_t codePoint);
// UTF-8 to code points, each ill-formed sequence becoming U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// Page text in a declared character set (an encoding label) to UTF-8.
utfstring ConvertToUtf8(const char* text, const char* label);
// The same over a byte range, which may hold zero bytes (UTF-16, UTF-32).
utfstring ConvertToUtf8(std::string_view text, const char* label);

// Encoding codes name a source encoding between the label lookup and the
// converter table; they are never stored.
enum EncodingCode : int
{
    kEncodingNone = 0,
    kEncodingLatin1 = 1,
    kEncodingUsAscii = 2,
    kEncodingUtf8 = 3,
    kEncodingUtf16BE = 4,
    kEncodingUtf16LE = 5,
    kEncodingUtf32BE = 6,
    kEncodingUtf32LE = 7,
    kEncodingWindows1252 = 8,
    kEncodingIso8859_2 = 9,
    kEncodingIso8859_3 = 10,
    kEncodingIso8859_4 = 11,
    kEncodingIso8859_5 = 12,
    kEncodingIso8859_6 = 13,
    kEncodingIso8859_7 = 14,
    kEncodingIso8859_8 = 15,
    kEncodingIso8859_10 = 16,
    kEncodingWindows874 = 17,
    kEncodingIso8859_13 = 18,
    kEncodingIso8859_14 = 19,
    kEncodingIso8859_15 = 20,
    kEncodingIso8859_16 = 21,
    kEncodingKoi8R = 22,
    kEncodingShiftJis = 23,
    kEncodingEucJp = 24,
    kEncodingEucKr = 25,
    kEncodingGbk = 26,
    kEncodingBig5 = 27,
    // Encodings that have their own converter rather than ISO-8859-1.
    kEncodingIbm866 = 28,
    kEncodingIso8859_8I = 29,
    kEncodingKoi8U = 30,
    kEncodingMacintosh = 31,
    kEncodingWindows1250 = 32,
    kEncodingWindows1251 = 33,
    kEncodingWindows1253 = 34,
    kEncodingWindows1254 = 35,
    kEncodingWindows1255 = 36,
    kEncodingWindows1256 = 37,
    kEncodingWindows1257 = 38,
    kEncodingWindows1258 = 39,
    kEncodingMacCyrillic = 40,
    kEncodingGb18030 = 41,
    kEncodingIso2022Jp = 42,
    kEncodingReplacement = 43,
    kEncodingUserDefined = 44,
};

// The encoding code of a label (ASCII-lower-cased, not trimmed). A label that
// is not known gives UTF-8 for valid UTF-8 text, windows-1252 for other text
// and kEncodingNone when no text is given.
int LookupEncodingLabel(const char* label, const char* text);
// The Encoding Standard's name of an encoding code, in lower case, or null
// for a code that names no encoding.
const char* EncodingNameOf(int code);
// How many labels the label table knows.
size_t EncodingLabelCount();
// The iconv name for an encoding code ("ISO8859-1" for codes it does not know).
const char* CodePageToIconvName(int code);
// Text in the encoding to UTF-8, taken up to its first zero byte.
utfstring CodePageToUtf8(int code, const char* text);
utfstring CodePageToUtf8(int code, std::string_view text);

// UTF-8 validity: well-formed sequences only, no surrogates, no code point
// ending in FFFE or FFFF. The empty text is valid.
bool IsValidUtf8(const char* text);
bool IsValidUtf8(std::string_view text);
// Leaves valid text alone; otherwise keeps only the well-formed sequences
// before the first zero byte and drops every other byte.
void SanitizeUtf8(utfstring& text);
// Keeps only the bytes below 0x80 (up to the first zero byte) when any is not.
void StripNonAscii(std::string& text);

// Replaces every occurrence of what, left to right; returns the count.
size_t ReplaceAll(OsString& text, const wchar_t* what, const wchar_t* replacement);
size_t ReplaceAll(std::string& text, const char* what, const char* replacement);

std::string MakeString(const char* text);
OsString MakeOsString(const wchar_t* text);
OsString CopyOsString(const OsString& text);

// The companion HTML5 library's instance counter.
void IncrementLibraryInstances();
void DecrementLibraryInstances();
int GetLibraryInstanceCount();
