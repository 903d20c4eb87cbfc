#pragma once
// The character references the HTML scanner decodes: the five basic ones,
// the Latin-1 entities of HTML 4.01 and numeric references.
#include <cstddef>

// The code point of a named reference's name (without "&" and ";"), matched
// without regard to case; for the letters that exist as a capital and a
// small letter, the case of the name's first letter chooses. 0 when the name
// is no reference.
char32_t LookupHtmlEntity(const char* name, size_t length);

// The code point of a numeric reference's digits (decimal, or hexadecimal
// when hex is set), with the Windows-1252 replacements of 128-159 applied.
// U+FFFD for a value that is no Unicode scalar value.
char32_t DecodeNumericReference(const char* digits, size_t length, bool hex);

// The character that Windows-1252 gives the byte of a code point from 128 to
// 159 (WHATWG Encoding Standard, index windows-1252); 0x81, 0x8D, 0x8F, 0x90,
// 0x9D and every other code point are given back unchanged.
char32_t Windows1252ForC1(char32_t c);
