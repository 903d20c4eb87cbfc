#pragma once
// Font family names as CSS may carry them. A family name comes from the
// settings or from a stored document, so it is never pasted into a style
// sheet or an SVG attribute as it stands.
#include "Platform/StringTypes.h"

// The family as a CSS font-family value: unchanged when it is a sequence of
// CSS identifiers separated by single spaces (such as Arial, Liberation Sans
// or sans-serif), else a double-quoted CSS string in which quotes,
// backslashes, markup characters and control characters are hexadecimal
// escapes. Invalid UTF-8 and zero bytes are dropped; an empty name stays empty.
utfstring FormatCssFontFamily(const char* family);
