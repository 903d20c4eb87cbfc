/*
 * Sorts MIME types into kinds and derives from them the class of a page. The kind comes from a
 * table of whole types, then from prefixes and a font list. A page's class starts as that kind,
 * may be refined by a second table, and finally gives way to what the page's link says about it.
 * Both tables are built on first use and not changed afterwards.
 */
#include "Crawl/MimeTypeKind.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/StringSearch.h"
#include "WebAccess/Mime/FileTypes.h"

#include <array>
#include <map>
#include <utility>

namespace
{

struct KindTexts
{
    const char* kind;
    std::initializer_list<std::string_view> types;
};

// Whole lowered types, in the order they are tried.
const std::array<KindTexts, 7>& KindTable()
{
    static const std::array<KindTexts, 7> table = {{
        {kMimeKindHtml, {"text/html", "application/xhtml+xml", "text/xhtml"}},
        {kMimeKindXml, {"application/xml", "application/rdf+xml", "text/xml"}},
        {kMimeKindCss, {"text/css"}},
        {kMimeKindScript,
         {"text/javascript", "text/ecmascript", "text/javascript1.0", "text/javascript1.1",
          "text/javascript1.2", "text/javascript1.3", "text/javascript1.4", "text/javascript1.5",
          "text/jscript", "text/livescript", "text/x-javascript", "text/x-ecmascript",
          "application/x-javascript", "application/x-ecmascript", "application/javascript",
          "application/ecmascript"}},
        {kMimeKindPdf, {"application/pdf"}},
        {kMimeKindIfilter,
         {"application/msword", "application/vnd.ms-excel", "application/vnd.ms-powerpoint", "text/plain",
          "text/*"}},
        {kMimeKindOpenXml,
         {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
          "application/vnd.openxmlformats-officedocument.wordprocessingml.template",
          "application/vnd.openxmlformats-officedocument.presentationml.template",
          "application/vnd.openxmlformats-officedocument.presentationml.slideshow",
          "application/vnd.openxmlformats-officedocument.presentationml.presentation",
          "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
          "application/vnd.openxmlformats-officedocument.spreadsheetml.template"}},
    }};
    return table;
}

constexpr std::array<std::string_view, 10> kFontTypes = {
    "application/font-cff",    "application/font-off",          "application/font-sfnt",
    "application/font-ttf",    "application/font-woff",         "application/font-woff2",
    "application/x-font-ttf",  "application/vnd.ms-fontobject", "application/vnd.ms-opentype",
    "application/x-font-woff",
};

using TextMap = std::map<utfstring, utfstring>;

// MIME types (exact case) whose class is finer than their kind.
const TextMap& ClassTable()
{
    static const TextMap table = []
    {
        TextMap classes = {
            {"image/gif", "img-gif"},
            {"image/jpeg", "img-jpeg"},
            {"image/pjpeg", "img-jpeg"},
            {"image/jpe", "img-jpeg"},
            {"image/jpg", "img-jpeg"},
            {"image/png", "img-png"},
            {"image/x-png", "img-png"},
            {"image/svg+xml", "img-svg"},
            {"text/plain", "document"},
            {"text/rtf", "document"},
            {"application/msword", "document"},
            {"application/rtf", "document"},
            {"application/vnd.ms-excel", "document"},
            {"application/vnd.ms-powerpoint", "document"},
            {"application/vnd.oasis.opendocument.text", "document"},
            {"application/vnd.oasis.opendocument.graphics", "document"},
            {"application/vnd.oasis.opendocument.presentation", "document"},
            {"application/vnd.oasis.opendocument.spreadsheet", "document"},
            {"application/xml", "data"},
            {"application/rdf+xml", "data"},
            {"text/xml", "data"},
        };
        // The Open XML types are taken from the kind table, so a type added there also becomes a
        // "document" here.
        for (const KindTexts& entry : KindTable())
            if (std::string_view(entry.kind) == kMimeKindOpenXml)
                for (const std::string_view type : entry.types)
                    classes.emplace(type, "document");
        return classes;
    }();
    return table;
}

} // namespace

utfstring GetMimeTypeKind(std::string_view mimeType)
{
    // Only case is evened out. Parameters stay in place, so "text/html; charset=utf-8" equals no
    // table entry and ends as unknown.
    const utfstring lowered = ToLowerAscii(mimeType);
    for (const KindTexts& entry : KindTable())
        for (const std::string_view type : entry.types)
            if (lowered == type)
                return entry.kind;
    // The table is tried before these prefixes, and the font list serves types outside "font/".
    // The view points into the lowered string, which must outlive it.
    const std::string_view text(lowered);
    if (text.starts_with("image/"))
        return kMimeKindImage;
    if (text.starts_with("video/") || text.starts_with("audio/"))
        return kMimeKindMedia;
    if (text.starts_with("font/"))
        return kMimeKindFont;
    for (const std::string_view type : kFontTypes)
        if (text == type)
            return kMimeKindFont;
    return kMimeKindUnknown;
}

bool IsKnownMimeType(const char* mimeType)
{
    // The null test must come first, as a string_view cannot be built from a null pointer.
    return mimeType && GetMimeTypeKind(mimeType) != kMimeKindUnknown;
}

utfstring GetPageTypeClass(const CPage& page)
{
    utfstring mimeType = *page.m_expectedMimeType;
    if (mimeType.empty() || mimeType.find('*') != utfstring::npos)
        mimeType = page.m_headers.m_mimeType;
    const int32_t status = page.GetStatus();
    const bool succeeded = IsSuccessStatus(status);
    // For a failed page the type the link's extension stands for replaces both earlier choices. If
    // the table gives image/png, the page is classed "img-png" even when its headers said
    // text/html. An extension the table does not know leaves the type as it was.
    if (!succeeded && page.m_link)
    {
        const utfstring byExtension = LookUpExtensionTable("." + page.m_link->GetExtension());
        if (!byExtension.empty())
            mimeType = byExtension;
    }

    utfstring typeClass = GetMimeTypeKind(mimeType);
    const TextMap& classes = ClassTable();
    // The lookup uses the type as written, unlike the kind. "text/plain" becomes "document", but
    // "Text/Plain" misses the map and keeps the kind it shares with application/msword.
    if (const auto found = classes.find(mimeType); found != classes.end())
        typeClass = found->second;

    if (const CLink* link = page.m_link.get())
    {
        // The link type is tested before the destination, so an off-site robots.txt page is
        // "special" or "hidden", not "offsite". A page without a link keeps the class found from
        // its type.
        if (link->m_type == CLink::typeSpecial || link->m_type == CLink::typeRobotsTxt)
            return succeeded ? "special" : "hidden";
        if (link->m_dest == CLink::destOffSite)
            return "offsite";
    }
    return typeClass;
}
