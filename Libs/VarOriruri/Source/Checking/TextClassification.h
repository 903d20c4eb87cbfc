#pragma once
// What kind of text an analysed text is: the class mask every recorded
// token carries, the process-wide tables behind the classes (file and
// domain suffixes, language stop words, the known-word table read from the
// resources) and the word normalisation of contractions and elisions.
#include "Checking/WordMap.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <map>
#include <string_view>

namespace TextClass
{
inline constexpr uint32_t Placeholder = 0x1;
inline constexpr uint32_t PlaceholderAltTitle = 0x2;
inline constexpr uint32_t PlaceholderPageTitle = 0x4;
inline constexpr uint32_t PlaceholderLink = 0x8;
inline constexpr uint32_t PlaceholderControl = 0x10;
inline constexpr uint32_t PlaceholderHeading = 0x20;
inline constexpr uint32_t PlaceholderImage = 0x40;
inline constexpr uint32_t Unused = 0x80;
inline constexpr uint32_t FileName = 0x100;
inline constexpr uint32_t WebAddress = 0x200;
inline constexpr uint32_t EmailAddress = 0x400;
inline constexpr uint32_t Handle = 0x800;
inline constexpr uint32_t Identifier = 0x1000;
inline constexpr uint32_t Ellipsis = 0x2000;
inline constexpr uint32_t Trademark = 0x4000;
inline constexpr uint32_t Filler = 0x8000;
inline constexpr uint32_t PlainNumber = 0x10000;
inline constexpr uint32_t DecoratedNumber = 0x20000;
inline constexpr uint32_t GenericControl = 0x40000;
inline constexpr uint32_t GenericLink = 0x80000;
inline constexpr uint32_t GenericAltTitle = 0x100000;
inline constexpr uint32_t GenericTableHeader = 0x200000;
inline constexpr uint32_t DomainName = 0x400000;
inline constexpr uint32_t ForeignWord = 0x800000;
inline constexpr uint32_t AmbiguousLink = 0x1000000;
inline constexpr uint32_t NewWindow = 0x2000000;
inline constexpr uint32_t Word = 0x4000000;
} // namespace TextClass

// The class of a lower-case suffix (a period and letters or digits): file
// name or domain name; 0 when it is no known suffix.
uint32_t LookUpSuffix(const OsString& suffix);

// The language code of a stop word ("en", "de", "fr", "es"); null when the
// word is none.
const char* LookUpStopWordLanguage(std::wstring_view word);

// The token as recorded: curly quotation marks straightened, zero-width
// spaces removed, and for English and French the contraction or elision
// cut off.
OsString NormaliseWord(const wchar_t* token, size_t length, const OsString& language);
// The same into a buffer the caller keeps.
void NormaliseWordInto(const wchar_t* token, size_t length, const OsString& language, OsString& word);

// The known-word table: lower-cased word to class mask. Empty until the
// program's start-up reads it; emptied at shut-down.
CWordMap<uint32_t>& KnownWordTable();
// The class mask of a lower-cased word in the known-word table; 0 when none.
uint32_t LookUpKnownWord(std::wstring_view lowered);

// Reads a known-word list (UTF-8): "[class-name]" lines start a section,
// the words of the lines after it (separated by white space) get that
// class; "#" starts a comment. Unknown section names and over-long words
// are passed over and counted in skipped. Class names: placeholder,
// placeholder-alt-title, placeholder-page-title, placeholder-link,
// placeholder-control, placeholder-heading, placeholder-image, filler,
// generic-control, generic-link, generic-alt-title, generic-table-header,
// ambiguous-link, new-window.
std::map<OsString, uint32_t> ParseKnownWords(std::string_view text, size_t* skipped = nullptr);
// Fills the known-word table from the file; false when it cannot be read.
bool LoadKnownWordFile(const OsString& path);
