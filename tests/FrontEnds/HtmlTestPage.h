/*
 * Answers the front end's questions from public fields and records its calls, so a test sets the
 * fields before the run and reads the recordings afterwards. The queries read the same fields that
 * the setters change, so an earlier call can alter a later answer. Charset, content type and
 * header calls pass on to a CPageHeaders, which decides what GetCharset reports. Address
 * comparisons go through CUrlParser and not through raw text.
 */
#pragma once
// A page for the HTML front end's tests: it records what the front end
// hands over and answers its questions from fields the test sets.
#include "FrontEnds/HtmlPageSink.h"
#include "WebAccess/Http/PageHeaders.h"
#include "WebAccess/Url/UrlParser.h"

#include <map>
#include <string>
#include <vector>

class HtmlTestPage : public CHtmlPageSink
{
public:
    utfstring GetAddress() const override { return address; }
    utfstring GetCharset() const override { return headers.m_charset; }
    void SetCharset(std::string_view label, int32_t priority) override
    {
        // Recorded before the headers see it, so the test finds the call whatever the headers make
        // of it. Label "utf-8" with priority 3 is kept as "utf-8/3".
        charsetCalls.push_back(std::string(label) + "/" + std::to_string(priority));
        headers.SetCharset(label, priority);
    }
    void SetContentType(std::string_view value) override
    {
        headers.SetContentType(value, kContentTypeFromPage);
    }
    void AddHeader(std::string_view name, std::string_view value) override { headers.AddHeader(name, value); }

    bool FollowsLinks() const override { return followLinks; }
    void StopFollowingLinks() override { followLinks = false; }
    void LeavePageTree() override { treeLinks = false; }
    void SetXmlDeclaration() override { xmlDeclaration = true; }
    void SetReexamine() override { reexamine = true; }
    bool OwnLinkExists() const override { return ownLinkExists; }

    // Derived from the text itself, so setting an empty title still leaves the page without one.
    // HasDocType works the same way.
    bool HasTitle() const override { return !title.empty(); }
    void SetTitle(const utfstring& text) override { title = text; }
    bool HasDocType() const override { return !docType.empty(); }
    void SetDocType(const utfstring& text) override { docType = text; }
    void SetMeta(const utfstring& name, const utfstring& content) override
    {
        meta.emplace_back(name, content);
    }

    void AddLinkOut(const CHtmlFoundLink& link) override { links.push_back(link); }
    void SetBaseLink(const CHtmlFoundLink& link) override { baseLinks.push_back(link); }
    // Both sides go through Resolve, so a relative and a full spelling of one address compare
    // equal.
    bool IsThisPage(const utfstring& text) const override { return Resolve(text) == Resolve(""); }
    bool IsOwnUrl(const utfstring& text) const override { return Resolve(text) == Resolve(""); }
    bool SetRedirectUrl(const utfstring& text) override
    {
        // The text is kept as it came, unresolved. The answer depends only on redirectKnown, which
        // is false unless the test sets it.
        redirects.push_back(text);
        return redirectKnown;
    }
    bool IsHomePageOfHomeSite() const override { return homePage; }
    void BlockHomeSite() override { homeSiteBlocked = true; }
    bool IsTypedAsHtml() const override { return typedAsHtml; }
    void NoteRule(const char* ruleId, uint64_t position) override
    {
        // The position packs two 32-bit numbers, and the low half is printed first:
        // 0x0000000200000005 for rule "r" gives "r@5:2".
        rules.push_back(std::string(ruleId) + "@" + std::to_string(position & 0xFFFFFFFF) + ":" +
                        std::to_string(position >> 32));
    }
    void ParseFailed(const char* message) override { failures.push_back(message); }
    // A second value for the same key replaces the first, unlike the vectors here, which keep
    // repeats and order.
    void EnterName(const OsString& key, const OsString& value) override { names[key] = value; }

    // The address resolved against the page, without its fragment.
    utfstring Resolve(const utfstring& text) const
    {
        const CUrlParser parsed(text.c_str(), address.c_str());
        return parsed.Serialize(CUrlParser::kSerializeSchemeAndAuthority | CUrlParser::kSerializeCredentials);
    }

    // The links out as "type address" lines.
    std::vector<std::string> LinkTexts() const
    {
        std::vector<std::string> out;
        for (const CHtmlFoundLink& link : links)
            out.push_back(std::to_string(link.type) + " " + link.address + (link.hidden ? " hidden" : ""));
        return out;
    }

    // Resolve uses this as its base, so changing it also changes what IsThisPage and IsOwnUrl
    // answer.
    utfstring address = "http://example.test/dir/page.html";
    CPageHeaders headers;
    bool followLinks = true;
    bool treeLinks = true;
    bool xmlDeclaration = false;
    bool reexamine = false;
    bool ownLinkExists = true;
    bool redirectKnown = false;
    bool homePage = false;
    bool homeSiteBlocked = false;
    bool typedAsHtml = true;
    utfstring title;
    utfstring docType;
    std::vector<std::pair<utfstring, utfstring>> meta;
    std::vector<CHtmlFoundLink> links;
    std::vector<CHtmlFoundLink> baseLinks;
    std::vector<utfstring> redirects;
    std::vector<std::string> charsetCalls;
    std::vector<std::string> rules;
    std::vector<std::string> failures;
    std::map<OsString, OsString> names;
};
