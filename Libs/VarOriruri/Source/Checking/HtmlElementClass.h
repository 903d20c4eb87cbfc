#pragma once
// The class code of an HTML element name: how the text analysis reads the
// element's text. The second byte is the class, the low byte 1 except for
// the codes 0 (not prose: scripts, styles, form controls, code) and 0x200
// (a navigation block). Names are compared byte for byte: callers pass them
// lower-cased.
#include <cstdint>
#include <string_view>

namespace HtmlElementClass
{
inline constexpr uint32_t NotProse = 0;
inline constexpr uint32_t Navigation = 0x200;
inline constexpr uint32_t Block = 0x201;
inline constexpr uint32_t Inline = 0x301;
inline constexpr uint32_t Link = 0x401;
inline constexpr uint32_t Heading = 0x501;
inline constexpr uint32_t TableHeader = 0x601;
inline constexpr uint32_t ControlLabel = 0x701;
inline constexpr uint32_t Embedded = 0x801;
inline constexpr uint32_t Title = 0x901;
inline constexpr uint32_t Structure = 0xE01;
} // namespace HtmlElementClass

uint32_t ClassifyHtmlElement(std::string_view name);

// Whether the element is one of HTML's void elements, which never have
// content (area, base, br, col, embed, hr, img, input, link, meta, param,
// source, track, wbr); the name in lower case.
bool IsHtmlVoidElement(std::string_view name);
