#pragma once
// One address the crawl handles: a link found on a page, a page's own or
// base address, a site's home or robots.txt address, or a block, allow or
// do-not-download pattern. A link knows the page it was found on and the
// page it leads to, its address as resolved, as found and an equivalent
// alias, where it stands in its source text, and three classifications: what
// produced it (type), where it points (destination) and its scheme.
#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/Text/StringPool.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CPage;
class CSite;
struct CResolvedAddress;
class CObjIStream;
class CObjOStream;

class CLink : public CPersistentObj
{
public:
    // Link types: what produced the link. The numbers are written into site
    // maps and the annotated page copy.
    enum LinkType : uint8_t
    {
        typeUnknown = 0,
        typeLink = 1,
        typeFrame = 2,
        typeImage = 3,
        typeIsMap = 4,
        typeBase = 5,
        typeFile = 6,
        typeBlock = 7,
        typeUserPage = 8,
        typePage = 9,
        typeLinkElement = 10,
        typeSpecial = 11,
        typeRobotsTxt = 12,
        typeFormAction = 13,
        typeCanonical = 14,
        typeAllow = 15,
        typeStyleSheet = 16,
        typeSrcDoc = 17,
    };

    // Destination classes: where the link points relative to the crawl.
    enum Destination : uint8_t
    {
        destNone = 0,
        destHome = 1,
        destSamePage = 2,
        destOnSite = 3,
        destOffSite = 4,
        destBlockedBySite = 5,
        destExcluded = 6,
    };

    // Scheme types of the resolved address (5 and 10 are not assigned).
    enum Scheme : uint8_t
    {
        schemeOther = 0,
        schemeHttp = 1,
        schemeFile = 2,
        schemeMailto = 3,
        schemeFtp = 4,
        schemeNews = 6,
        schemePage7 = 7,
        schemeSocks = 8,
        schemeJavascript = 9,
        schemeRes = 11,
        schemeData = 12,
        schemeAbout = 13,
        schemeUpload = 14,
    };

    // Flag bits; only flagExists and flagIgnored are stored.
    enum Flag : uint8_t
    {
        flagExists = 0x01,
        flagIgnored = 0x02,
        flagSeen = 0x04,
        flagMenu = 0x08,
        flagSameLabel = 0x10,
        flagDupeLabel = 0x20,
        flagDupeContext = 0x40,
        flagHidden = 0x80, // shown in no map (rel=nomap)
    };

    static constexpr uint32_t kClassTag = MakeClassTag("Link");
    static constexpr uint16_t kSchema = 5;
    static constexpr int64_t kMemorySize = 88;

    // The empty link: no pages, empty addresses, numbers 0, flagExists.
    CLink();
    // Builds and classifies a link for an address found on a page (or none).
    // Errors of the resolution pass to the caller.
    CLink(CPage* source, const char* address, int type);
    CLink(CPage* source, const wchar_t* address, int type);
    // Whether building a link also compares a folder with its index page,
    // which may wait out the politeness delay and send two requests, or
    // leaves that to ResolveDeferredAlias so the caller can first let go of
    // the web lock.
    enum class AliasCheck
    {
        Now,
        Deferred,
    };
    CLink(CPage* source, const char* address, int type, AliasCheck check);
    // Builds and classifies a link for an address found on the page whose
    // resolution was made ahead (ResolveAddressText against the page's
    // base); only for a type that resolves ahead.
    CLink(CPage* source, const char* address, int type, const CResolvedAddress& resolved);
    ~CLink() override;

    CLink(const CLink&) = delete;
    CLink& operator=(const CLink&) = delete;

    // A new link equal to the other except for its type and its label: the
    // address texts share the other's pooled entries.
    static std::unique_ptr<CLink> CopyWithKind(const CLink& other, int type);

    // Fills every field but the label and the target page from the source
    // page, the address text and the type.
    void InitLink(CPage* source, const char* address, int type, AliasCheck check = AliasCheck::Now);
    // The alias step a link built with AliasCheck::Deferred left out. Call
    // it without holding the web lock; its class (home, same page, on or off
    // the site) stays as it was found from the address.
    void ResolveDeferredAlias();
    // Whether the address of a link of the type is resolved by the text and
    // the page's base alone (not by the file system), so that it can be
    // resolved ahead of the link.
    static bool ResolvesAhead(int type);

    // Queries.
    bool IsPage() const;
    // An image, style sheet, script, object or media source at an address
    // the crawl can fetch. Not a page of the maps, but the crawl still makes
    // it a page of its own so that it is requested (once) and a broken one
    // is found.
    bool IsResource() const;
    // What the crawl gives a page: a page or a resource.
    bool IsCrawled() const { return IsPage() || IsResource(); }
    bool IsMapLink() const;
    // Whether the other link names the same address. Not symmetric: the case
    // rule, the form-action exception and the raw address come from this link.
    bool IsSameUrl(const CLink& other) const;
    bool IgnoresCase() const;
    // The key of the web's link index for one of this link's addresses.
    utfstring GetIndexKey(std::string_view address) const;
    // The same key without a copy: the address itself when the key is the
    // address as it stands, else the key made in `made`.
    std::string_view IndexKey(std::string_view address, utfstring& made) const;
    void ResolveTarget();
    utfstring GetServerUrl() const;
    utfstring GetHost() const;
    utfstring GetPath() const;
    utfstring GetLocalPath() const;
    utfstring GetFileName() const;
    utfstring GetExtension() const;
    // Whether this link's address matches the pattern link ('*' any run of
    // characters, case-sensitive); raw addresses are compared when both hold
    // a '#'.
    bool MatchesPattern(const CLink& pattern) const;
    static int64_t GetMemorySize() { return kMemorySize; }

    // Text views of the pooled fields.
    const utfstring& Url() const { return *m_url; }
    const utfstring& RawUrl() const { return *m_rawUrl; }
    const utfstring& AliasUrl() const { return *m_aliasUrl; }
    const utfstring& Label() const { return *m_label; }
    // Sets a pooled field from a text.
    static void SetPooled(PooledString& field, std::string_view text);

    bool HasFlag(uint8_t bits) const { return (m_flags & bits) != 0; }
    void SetFlag(uint8_t bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }

    // Persistence.
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    bool IsValid() const override { return true; }
    long CountObjects() const override { return 1; }
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return true; }

    CPage* m_source = nullptr;
    CPage* m_target = nullptr;
    PooledString m_url;
    PooledString m_rawUrl;
    PooledString m_aliasUrl;
    PooledString m_label;
    uint32_t m_contextHash = 0;
    uint64_t m_position = 0;
    int32_t m_depth = 0;
    uint8_t m_type = typeUnknown;
    uint8_t m_dest = destNone;
    uint8_t m_scheme = schemeOther;
    uint8_t m_flags = flagExists;
    // The web's link index generation in which CWeb::IndexLink last stored
    // this link (0: never); guarded by the web lock. A link not stored in
    // the index as it is now is not looked up there when it goes: the look-up
    // reads its source page, which a whole document freed at once (a site's
    // pages in their order) may already have let go.
    uint32_t m_indexGeneration = 0;

private:
    void ReleaseStrings();
    void InitFileAddress(const char* text);
    void InitFields(CPage* source, int type);
    void InitResolvedLink(CPage* source, const char* address, int type, const CResolvedAddress& resolved);
    void ResolveAddress(const char* text, AliasCheck check);
    void TakeAddress(const CResolvedAddress& resolved);
    void ResolveAlias();
    void Classify(const char* text, int givenType);
};

// Whether a scheme type is one of the page schemes (http, file, 7, upload).
constexpr bool IsPageScheme(int scheme)
{
    return scheme == CLink::schemeHttp || scheme == CLink::schemeFile || scheme == CLink::schemePage7 ||
           scheme == CLink::schemeUpload;
}
