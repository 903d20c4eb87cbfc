#pragma once
// The small markup of rule and help texts turned into HTML: **strong**,
// *emphasis*, `code` (with a colour swatch before each rgb(...) value inside
// it) and "\" to take the next character as it is.
#include "Platform/StringTypes.h"

// Flags of RichTextToHtml.
inline constexpr int kRichTextKeepUnbalanced = 1; // keep the conversion when a span is left open
inline constexpr int kRichTextParagraphs = 2;     // a blank line becomes "<br/><br/>"

// The text is XML-escaped first. When a span is still open at the end the
// escaped text comes back without any markup, unless kRichTextKeepUnbalanced
// is given.
utfstring RichTextToHtml(const char* text, int flags);
