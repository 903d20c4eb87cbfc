#pragma once
// The short kinds resources are sorted by, derived from their MIME types: the
// kind chooses the type validator of a page check and names the page in
// link records and the XML site map. The page type class refines the kind
// with the page's link and, for a failed download, the address's
// extension, for the XML site map.
#include "Platform/StringTypes.h"

#include <string_view>

class CPage;

inline constexpr const char* kMimeKindHtml = "html";
inline constexpr const char* kMimeKindXml = "xml";
inline constexpr const char* kMimeKindCss = "css";
inline constexpr const char* kMimeKindScript = "jscript";
inline constexpr const char* kMimeKindFont = "font";
inline constexpr const char* kMimeKindImage = "img";
inline constexpr const char* kMimeKindPdf = "pdf";
inline constexpr const char* kMimeKindMedia = "media";
inline constexpr const char* kMimeKindOpenXml = "openxml";
inline constexpr const char* kMimeKindIfilter = "ifilter";
inline constexpr const char* kMimeKindUnknown = "unknown";

// The kind of a whole MIME type text, letters A-Z taken as lower case;
// nothing is trimmed and parameters are not removed, so "text/html;
// charset=utf-8" is "unknown".
utfstring GetMimeTypeKind(std::string_view mimeType);
// The kind is not "unknown".
bool IsKnownMimeType(const char* mimeType);
// "hidden", "special", "offsite", "img-gif", "img-jpeg", "img-png",
// "img-svg", "document", "data", or else the kind. Reads the page without
// the web lock: for use when the crawl is not changing it.
utfstring GetPageTypeClass(const CPage& page);
