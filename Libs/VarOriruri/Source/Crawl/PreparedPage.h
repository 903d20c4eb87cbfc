#pragma once
// A downloaded page parsed ahead of its visit on the download thread that
// fetched it: what the HTML link extractor hands the page, in order, with
// the address of every link already resolved against the page's base, and
// the state of the page, its file and the settings that the parse read.
// The scan thread files it in visit order when all of that is as it was;
// otherwise the page is parsed again there.
#include "Crawl/HtmlPageRecord.h"
#include "Crawl/LinkResolve.h"
#include "Crawl/Site.h"
#include "FrontEnds/HtmlCompiler.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPage;

class CPreparedPage
{
public:
    // Parses the page's downloaded file with the settings; none when the
    // page is not an HTML page of the start site answered in full with a
    // file to read, or when its parse asks about the web (a base element, a
    // canonical link, a refresh, a robots block of the home page), which
    // only the visit may answer.
    static std::unique_ptr<CPreparedPage> Prepare(CPage& page, const CHtmlCompilerSettings& settings);

    // Whether parsing the page's file at the path with the settings would
    // give the record now: the page, its headers, title, flags, base and
    // file, and the settings, are as the parse found them.
    bool IsCurrent(const CPage& page, const CHtmlCompilerSettings& settings, const OsString& localPath) const;
    // Hands the record to the page as the extractor would (names to the
    // name index when one is given).
    void Replay(CPage& page, CHtmlNameIndex* names) const;

    // What the parse read of the page, its file and the settings.
    struct CState
    {
        int32_t id = 0;
        utfstring url;
        OsString localFile;
        // The file's identity and version.
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t modified = 0; // nanoseconds
        utfstring mimeType;
        utfstring charset;
        int32_t charsetPriority = 0;
        utfstring expectedMimeType;
        bool followsLinks = false;
        bool ownLinkExists = false;
        bool hasTitle = false;
        bool hasDocType = false;
        CResolveBase base;
        bool useRobotProtocol = false;
        bool useParamTags = false;
        bool parseJavaScript = false;
        std::vector<utfstring> ignoredParams;

        bool operator==(const CState&) const = default;
    };

    // A found link of the record, with its address resolved ahead when its
    // type resolves ahead.
    struct CLinkFact
    {
        CHtmlFoundLink link;
        bool resolvedAhead = false;
        // The address as written is kept once: in the link, and in the
        // resolved address only when it differs from that (Resolved gives
        // it whole).
        CResolvedAddress resolved;
        bool rawIsAddress = false;
        // The parts of the resolved address that decide its site: an index
        // into the record's parts (GetAddressParts), none when not resolved.
        // A page's links have few hosts, so each is kept once.
        int32_t partsIndex = -1;

        // The resolved address as ResolveAddressText gave it.
        CResolvedAddress Resolved() const;
    };
    // A name the extractor entered into the name index.
    struct CNameFact
    {
        OsString key;
        OsString value;
    };

    // One call of the extractor on the page. Kept small: a record waits for
    // its page's visit, and the download threads may run a whole site ahead
    // of it, so most facts (no links, no names) carry texts only.
    struct CFact
    {
        enum class Kind : uint8_t
        {
            Charset,
            ContentType,
            Header,
            StopFollowingLinks,
            LeavePageTree,
            XmlDeclaration,
            Reexamine,
            Title,
            DocType,
            Meta,
            Link,
            Rule,
            ParseFailed,
            Name,
        };
        Kind kind = Kind::Rule;
        int64_t number = 0;
        utfstring first;
        utfstring second;
        std::unique_ptr<CLinkFact> link; // Link facts only
        std::unique_ptr<CNameFact> name; // Name facts only
    };

    const CState& GetState() const { return m_state; }
    const std::vector<CFact>& GetFacts() const { return m_facts; }
    // The distinct address parts of the links resolved ahead.
    const std::vector<CSite::AddressParts>& GetAddressParts() const { return m_addressParts; }

private:
    CState m_state;
    std::vector<CFact> m_facts;
    std::vector<CSite::AddressParts> m_addressParts;
};
