// MIME type kinds, the known-type test and page type classes.
#include "Crawl/MimeTypeKind.h"
#include "CheckedPageFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The lowered type has to match as a whole: "TEXT/HTML" is html, while a parameter or a space at
// either end makes it unknown. Script types go by listed spellings, so "text/javascript1.5" is
// jscript and "text/javascript1.6" is not. Images go by their prefix with the slash: "image/" is
// enough, "ximage/png" does not count.
TEST(MimeTypeKind, KindsOfWholeLoweredTypes)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"text/html", "html"},
        {"TEXT/HTML", "html"},
        {"application/xhtml+xml", "html"},
        {"text/xhtml", "html"},
        {"text/html; charset=utf-8", "unknown"},
        {"text/html ", "unknown"},
        {" text/html", "unknown"},
        {"application/xml", "xml"},
        {"application/rdf+xml", "xml"},
        {"text/xml", "xml"},
        {"text/css", "css"},
        {"text/javascript", "jscript"},
        {"text/javascript1.5", "jscript"},
        {"text/javascript1.6", "unknown"},
        {"text/livescript", "jscript"},
        {"application/ecmascript", "jscript"},
        {"application/x-javascript", "jscript"},
        {"Application/PDF", "pdf"},
        {"text/plain", "ifilter"},
        {"text/*", "ifilter"},
        {"*/*", "unknown"},
        {"application/msword", "ifilter"},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.template", "openxml"},
        {"application/vnd.openxmlformats-officedocument.presentationml.slideshow", "openxml"},
        {"image/png", "img"},
        {"image/", "img"},
        {"ximage/png", "unknown"},
        {"video/mp4", "media"},
        {"audio/mpeg", "media"},
        {"font/woff2", "font"},
        {"font", "unknown"},
        {"application/font-woff2", "font"},
        {"application/vnd.ms-fontobject", "font"},
        {"application/x-font-otf", "unknown"},
        {"application/octet-stream", "unknown"},
        {"", "unknown"},
    };
    // The quotes in the message make a leading or trailing space visible when such a row fails.
    for (const auto& [type, kind] : cases)
        EXPECT_EQ(GetMimeTypeKind(type), kind) << "'" << type << "'";
}

TEST(MimeTypeKind, KnownTypesHaveAKind)
{
    EXPECT_TRUE(IsKnownMimeType("text/html"));
    EXPECT_TRUE(IsKnownMimeType("image/webp"));
    EXPECT_TRUE(IsKnownMimeType("text/plain"));
    EXPECT_FALSE(IsKnownMimeType("application/zip"));
    EXPECT_FALSE(IsKnownMimeType(""));
    // Null is a permitted argument and gets the same answer as the empty type.
    EXPECT_FALSE(IsKnownMimeType(nullptr));
}

// TEST_F names the suite after its fixture class, so an empty subclass is enough.
class PageTypeClass : public CheckedPageFixture
{
};

// An error status lets the path's extension go before the MIME type: "/report.docx" sent as
// text/html is a document with 404 and html with 200. The extension is matched in its case, so
// ".HTM" falls back to the type, pdf, where ".htm" gives html.
TEST_F(PageTypeClass, ClassesFromTypeExtensionAndLink)
{
    struct Case
    {
        const char* path;
        int32_t status;
        const char* mimeType;
        // Goes before mimeType when it is set: "/style" is sent as text/html but is css. Empty
        // leaves the choice to the other fields.
        const char* expected;
        const char* typeClass;
    };
    const std::vector<Case> cases = {
        {"/page.html", 200, "text/html", "", "html"},
        {"/report.docx", 404, "text/html", "", "document"},
        {"/report2.docx", 200, "text/html", "", "html"},
        {"/upper.HTM", 404, "application/pdf", "", "pdf"},
        {"/lower.htm", 404, "application/pdf", "", "html"},
        {"/plain", 404, "image/gif", "", "img-gif"},
        {"/image", 200, "IMAGE/GIF", "", "img"},
        {"/photo", 200, "image/pjpeg", "", "img-jpeg"},
        {"/photo.jpg", 500, "", "", "img-jpeg"},
        {"/icon.ico", 500, "", "", "img"},
        {"/feed", 200, "application/rdf+xml", "", "data"},
        {"/sheet", 200, "application/vnd.oasis.opendocument.spreadsheet", "", "document"},
        {"/deck", 200, "application/vnd.openxmlformats-officedocument.presentationml.template", "",
         "document"},
        {"/style", 200, "text/html", "text/css", "css"},
        {"/any", 200, "text/plain", "text/*", "document"},
        {"/odd", 200, "application/zip", "", "unknown"},
        {"/pseudo", 1002, "text/html", "", "html"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.path);
        const CPage* page = Page(test.path, test.status, test.mimeType, test.expected);
        EXPECT_EQ(GetPageTypeClass(*page), test.typeClass);
    }
}

// One page object is changed step by step, so each expectation builds on the state left by the one
// before.
TEST_F(PageTypeClass, TheOwnLinkOverrides)
{
    CPage* robots = Page("/robots.txt", 200, "text/plain");
    robots->m_link->m_type = CLink::typeRobotsTxt;
    EXPECT_EQ(GetPageTypeClass(*robots), "special");
    // Only the status changes here, which alone turns the class from special to hidden.
    robots->m_headers.SetStatus(404);
    EXPECT_EQ(GetPageTypeClass(*robots), "hidden");
    // The 404 set above still holds, and hides this link type too.
    robots->m_link->m_type = CLink::typeSpecial;
    EXPECT_EQ(GetPageTypeClass(*robots), "hidden");

    CPage* away = Page("/away.png", 200, "image/png");
    // The destination goes before both the extension and the image type, which would otherwise
    // give an image class.
    away->m_link->m_dest = CLink::destOffSite;
    EXPECT_EQ(GetPageTypeClass(*away), "offsite");
}

} // namespace
