#pragma once
// Escaping of UTF-8 text for XML, HTML and URLs.
#include "Platform/StringTypes.h"

// Modes of EscapeXml.
inline constexpr int kEscapeXmlAscii = 0; // bytes from 127 up are dropped
inline constexpr int kEscapeXmlUtf8 = 1;  // bytes from 127 up are kept

// Text for XML attributes and content: " & ' < > become "&#34;" and so on;
// tab, line feed and carriage return stay, other control bytes are dropped.
// The result is valid UTF-8; a null text gives an empty result.
utfstring EscapeXml(const char* text, int mode);
// Text for HTML: " & ' < > become named references; tab, line feed and
// carriage return stay, other control bytes are dropped.
utfstring HtmlEscape(const char* text);
// Text that a document tree may hold as XML 1.0 character data or attribute
// value: valid UTF-8 (up to the first zero byte) with the control characters
// XML forbids dropped; tab, line feed and carriage return stay. The tree's
// writer escapes the markup characters itself.
utfstring MakeXmlText(const char* text);

// Modes of PercentEncode.
inline constexpr int kPercentEncodeQuery = 0;    // reserved characters stay, the rest is encoded
inline constexpr int kPercentEncodeLenient = 1;  // only the space is encoded
inline constexpr int kPercentEncodeReserved = 2; // reserved characters are encoded too

// URL percent-encoding. Existing escapes ("%" and two hex digits) are kept
// and set hadEscapes (when given). The result is valid UTF-8.
utfstring PercentEncode(const char* text, int mode, bool* hadEscapes = nullptr);

// Appends the terminated text (if any) to the string.
void AppendText(utfstring& target, const char* text);

// An address prepared for an HTML attribute: parsed as a URL (a local path
// when linkKind is kLinkKindLocalFile and it starts with "/") and serialised,
// or taken as it is when it has no scheme; then escaped with HtmlEscape.
inline constexpr int kLinkKindLocalFile = 2;
utfstring HtmlEscapeUrl(const char* address, int linkKind);
