#pragma once
// What the HTML front end needs of the page it reads: its address and
// character set, the facts it records on the page (header entries, flags,
// title, DOCTYPE, meta map), the links it hands over, and the name index of
// the page's validator. The page record implements it over the web; tests
// record the calls. Every operation that touches shared crawl state takes
// the web lock itself.
#include "Platform/StringTypes.h"

#include <cstdint>
#include <string_view>

// One link the front end found, before it becomes a link of the crawl.
struct CHtmlFoundLink
{
    utfstring address;     // UTF-8, as written in the page (not yet resolved)
    int32_t type = 0;      // link type (1 link, 2 frame, 3 image, 4 ISMAP, 5 base, 14 canonical)
    uint64_t position = 0; // line in the low 32 bits, column in the high 32 bits
    bool hidden = false;   // the link's hidden flag (rel=nomap)
};

// Link types the front end makes.
inline constexpr int32_t kHtmlLinkAnchor = 1;     // typeLink: A and AREA href, refresh, PARAM
inline constexpr int32_t kHtmlLinkFrame = 2;      // FRAME src
inline constexpr int32_t kHtmlLinkImage = 3;      // IMG src
inline constexpr int32_t kHtmlLinkIsMap = 4;      // IMG src with ismap: not followed
inline constexpr int32_t kHtmlLinkBase = 5;       // BASE href
inline constexpr int32_t kHtmlLinkElement = 10;   // LINK href, decided by rel
inline constexpr int32_t kHtmlLinkCanonical = 14; // LINK rel=canonical

// Priorities of a page's character set sources.
inline constexpr int32_t kCharsetFromByteOrderMark = 5;
inline constexpr int32_t kCharsetFromMetaCharset = 3;

class CHtmlPageSink
{
public:
    virtual ~CHtmlPageSink() = default;

    // The address of the page's own link (UTF-8).
    virtual utfstring GetAddress() const = 0;
    // The character set of the page's response headers (lower case; empty
    // when unknown).
    virtual utfstring GetCharset() const = 0;
    // CPageHeaders::SetCharset under the web lock.
    virtual void SetCharset(std::string_view label, int32_t priority) = 0;
    // CPageHeaders::SetContentType with the page as the source, under the web lock.
    virtual void SetContentType(std::string_view value) = 0;
    // CPageHeaders::AddHeader under the web lock.
    virtual void AddHeader(std::string_view name, std::string_view value) = 0;

    // Page flags the front end reads and changes.
    virtual bool FollowsLinks() const = 0; // PageFlag::FollowLinks
    virtual void StopFollowingLinks() = 0; // clears PageFlag::FollowLinks
    virtual void LeavePageTree() = 0;      // clears PageFlag::TreeLinks
    virtual void SetXmlDeclaration() = 0;  // sets PageFlag::XmlDeclaration
    virtual void SetReexamine() = 0;       // sets PageFlag::Reexamine
    // The page's own link has its exists flag.
    virtual bool OwnLinkExists() const = 0;

    virtual bool HasTitle() const = 0;
    virtual void SetTitle(const utfstring& title) = 0;
    virtual bool HasDocType() const = 0;
    virtual void SetDocType(const utfstring& docType) = 0;
    virtual void SetMeta(const utfstring& name, const utfstring& content) = 0;

    // Hands a link to the page (CPage::AddLinkOut), or makes it the page's
    // base link (CPage::SetBaseLink).
    virtual void AddLinkOut(const CHtmlFoundLink& link) = 0;
    virtual void SetBaseLink(const CHtmlFoundLink& link) = 0;
    // The page the web knows at the address (resolved against this page) is
    // this very page.
    virtual bool IsThisPage(const utfstring& address) const = 0;
    // The address (resolved against this page) is the page's own address.
    virtual bool IsOwnUrl(const utfstring& address) const = 0;
    // CPage::SetRedirectURL: true when another page of the web already had
    // the address, false when this page took it.
    virtual bool SetRedirectUrl(const utfstring& address) = 0;
    // This page is the home page of the crawl's home site; blocking marks
    // that site blocked.
    virtual bool IsHomePageOfHomeSite() const = 0;
    virtual void BlockHomeSite() = 0;
    // The page is typed as HTML (its expected MIME type, else that of its
    // headers, is of the kind "html").
    virtual bool IsTypedAsHtml() const = 0;

    // A finding named by its rule id at a position of the page.
    virtual void NoteRule(const char* ruleId, uint64_t position) = 0;
    // The parse of the page ended early on a fault of the scanning engine.
    virtual void ParseFailed(const char* message) = 0;

    // The name index of the page validator's context: key (normalised) to
    // the value as written.
    virtual void EnterName(const OsString& key, const OsString& value) = 0;
};
