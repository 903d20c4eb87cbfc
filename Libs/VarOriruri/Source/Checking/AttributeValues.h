#pragma once
// How the annotated copy writes the attribute values of HTML elements:
// values whose case means nothing are lower-cased, and class lists get one
// fixed spacing, so that rules can compare them as written.
#include "Platform/StringTypes.h"

#include <string_view>
#include <vector>

// The value as the copy holds it (the element and attribute names are
// lower-case).
OsString NormaliseAttributeValue(std::string_view element, std::string_view attribute, const OsString& value);
// The pieces of the text between tab, line feed, form feed, carriage return
// and space; empty pieces are dropped.
std::vector<utfstring> SplitOnWhiteSpace(std::string_view text);
// Lower-cases the ASCII letters A-Z.
void LowerAscii(OsString& text);
void LowerAscii(utfstring& text);
