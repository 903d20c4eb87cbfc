// The parse of a downloaded page ahead of its visit: a page sink that
// records what the extractor hands the page, answering the extractor's
// questions about the page from the state it read when the parse began
// (and the changes the parse itself made), and the replay of the record on
// the page's own sink.
#include "Crawl/PreparedPage.h"

#include "Crawl/Link.h"
#include "Crawl/MimeTypeKind.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/PageHeaders.h"

#include <exception>
#include <sys/stat.h>
#include <unordered_map>

namespace
{

using CFact = CPreparedPage::CFact;
using CState = CPreparedPage::CState;

// Reads the page, its file and the settings as a parse of the file at the
// path with the settings reads them. False when the page has no link or
// the file cannot be read.
bool ReadState(const CPage& page, const CHtmlCompilerSettings& settings, const OsString& path, CState& state,
               CPageHeaders* headers)
{
    {
        // The page's fields are read under one hold of the lock, so they belong together. The
        // block ends before stat, so this hold does not span the file access.
        CCriticalSectionLock hold(g_theWeb.GetLock());
        // The own link is dereferenced below for its exists flag, so a page without one has to
        // leave here.
        if (!page.m_link)
            return false;
        state.id = page.m_id;
        state.url = page.Url();
        state.localFile = path;
        state.mimeType = page.m_headers.m_mimeType;
        state.charset = page.m_headers.m_charset;
        state.charsetPriority = page.m_headers.m_charsetPriority;
        state.expectedMimeType = *page.m_expectedMimeType;
        state.followsLinks = page.TestFlag(PageFlag::FollowLinks);
        state.ownLinkExists = page.m_link->HasFlag(CLink::flagExists);
        state.hasTitle = !page.Title().empty();
        state.hasDocType = !page.m_docType->empty();
        state.base = CResolveBase::OfPage(&page);
        // Copied under the same hold as the state, so that the sink starts from headers that agree
        // with it.
        if (headers)
            *headers = page.m_headers;
    }
    state.useRobotProtocol = settings.useRobotProtocol;
    state.useParamTags = settings.useParamTags;
    state.parseJavaScript = settings.parseJavaScript;
    state.ignoredParams = g_thePrefs.m_ignoredParams.m_value;
    struct stat info = {};
    if (path.empty() || stat(OsToNarrow(path).c_str(), &info) != 0)
        return false;
    state.device = static_cast<uint64_t>(info.st_dev);
    state.inode = static_cast<uint64_t>(info.st_ino);
    state.size = static_cast<int64_t>(info.st_size);
    // Seconds and nanoseconds become one count of nanoseconds: 2 s and 5 ns give 2000000005. Two
    // writes within the same second can thus still differ.
    state.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

// Records the extractor's calls. Its questions about the page are answered
// from the state read before the parse and the changes the parse made
// since, as the page itself would answer them while nothing else changes
// it; a question about the rest of the web makes the record unusable.
class CRecordingSink final : public CHtmlPageSink
{
public:
    // The state, the facts and the address parts are held by reference, so their owner must
    // outlive the sink. The headers are its own copy, which the parse may change without touching
    // the page.
    CRecordingSink(const CState& state, CPageHeaders headers, std::vector<CFact>& facts,
                   std::vector<CSite::AddressParts>& addressParts)
        : m_state(state), m_headers(std::move(headers)), m_facts(facts), m_addressParts(addressParts),
          m_followsLinks(state.followsLinks), m_hasTitle(state.hasTitle), m_hasDocType(state.hasDocType)
    {
    }

    bool IsUsable() const { return m_usable; }

    utfstring GetAddress() const override { return m_state.url; }
    utfstring GetCharset() const override { return m_headers.m_charset; }
    void SetCharset(std::string_view label, int32_t priority) override
    {
        // Applied to the sink's copy as well as recorded: GetCharset must answer with the change
        // for the rest of the parse, while the page gets it at the replay.
        m_headers.SetCharset(label, priority);
        Add(CFact::Kind::Charset, label, {}, priority);
    }
    void SetContentType(std::string_view value) override
    {
        m_headers.SetContentType(value, kContentTypeFromPage);
        Add(CFact::Kind::ContentType, value);
    }
    void AddHeader(std::string_view name, std::string_view value) override
    {
        m_headers.AddHeader(name, value);
        Add(CFact::Kind::Header, name, value);
    }

    bool FollowsLinks() const override { return m_followsLinks; }
    void StopFollowingLinks() override
    {
        // Takes effect at once, so FollowsLinks answers false for the rest of the parse.
        m_followsLinks = false;
        Add(CFact::Kind::StopFollowingLinks);
    }
    void LeavePageTree() override { Add(CFact::Kind::LeavePageTree); }
    void SetXmlDeclaration() override { Add(CFact::Kind::XmlDeclaration); }
    void SetReexamine() override { Add(CFact::Kind::Reexamine); }
    bool OwnLinkExists() const override { return m_state.ownLinkExists; }

    bool HasTitle() const override { return m_hasTitle; }
    void SetTitle(const utfstring& title) override
    {
        // A blank title is recorded but does not count as one, and a later blank title does not
        // undo an earlier real one.
        m_hasTitle = m_hasTitle || !CPage::IsBlankTitle(title);
        Add(CFact::Kind::Title, title);
    }
    bool HasDocType() const override { return m_hasDocType; }
    void SetDocType(const utfstring& docType) override
    {
        // Unlike the title, the last call decides: an empty document type after a real one makes
        // HasDocType answer false again.
        m_hasDocType = !docType.empty();
        Add(CFact::Kind::DocType, docType);
    }
    void SetMeta(const utfstring& name, const utfstring& content) override
    {
        Add(CFact::Kind::Meta, name, content);
    }

    void AddLinkOut(const CHtmlFoundLink& found) override
    {
        // The reference stays good while the fact is filled in, because nothing here adds another
        // fact; IndexOf grows a different vector.
        CFact& fact = Add(CFact::Kind::Link);
        fact.link = std::make_unique<CPreparedPage::CLinkFact>();
        CPreparedPage::CLinkFact& link = *fact.link;
        link.link = found;
        link.resolvedAhead = CLink::ResolvesAhead(found.type);
        if (link.resolvedAhead)
        {
            // Resolved against the base captured in the state, not the page's present one, so this
            // needs no access to the page.
            link.resolved = ResolveAddressText(found.address.c_str(), found.type, m_state.base);
            link.partsIndex = IndexOf(CSite::GetAddressParts(link.resolved.url));
            // When the raw text equals the address as found, one copy is enough. Swapping with an
            // empty string also gives up the buffer, and Resolved puts the text back from the
            // link.
            link.rawIsAddress = link.resolved.raw == found.address;
            if (link.rawIsAddress)
                utfstring().swap(link.resolved.raw);
        }
    }
    // A base changes how the page's later links resolve, and resolving the
    // base link itself may consult the web.
    void SetBaseLink(const CHtmlFoundLink&) override { m_usable = false; }
    bool IsThisPage(const utfstring&) const override { return Unanswerable(); }
    bool IsOwnUrl(const utfstring&) const override { return Unanswerable(); }
    bool SetRedirectUrl(const utfstring&) override { return Unanswerable(); }
    bool IsHomePageOfHomeSite() const override { return Unanswerable(); }
    void BlockHomeSite() override { m_usable = false; }
    bool IsTypedAsHtml() const override
    {
        const utfstring& expected = m_state.expectedMimeType;
        const bool useExpected = !expected.empty() && expected.find('*') == utfstring::npos;
        return GetMimeTypeKind(useExpected ? expected : m_headers.m_mimeType) == kMimeKindHtml;
    }

    void NoteRule(const char* ruleId, uint64_t position) override
    {
        // A null rule id is recorded as an empty text. The position is kept in the signed number
        // and cast back by Replay.
        Add(CFact::Kind::Rule, ruleId ? ruleId : "", {}, static_cast<int64_t>(position));
    }
    void ParseFailed(const char* message) override { Add(CFact::Kind::ParseFailed, message ? message : ""); }

    void EnterName(const OsString& key, const OsString& value) override
    {
        Add(CFact::Kind::Name).name =
            std::make_unique<CPreparedPage::CNameFact>(CPreparedPage::CNameFact{key, value});
    }

private:
    CFact& Add(CFact::Kind kind, std::string_view first = {}, std::string_view second = {},
               int64_t number = 0)
    {
        // The reference returned is valid until the next Add, since growing the vector may move
        // its facts.
        CFact& fact = m_facts.emplace_back();
        fact.kind = kind;
        fact.first = first;
        fact.second = second;
        fact.number = number;
        return fact;
    }
    // The index of the parts among the record's, entered when new.
    int32_t IndexOf(CSite::AddressParts parts)
    {
        // The zero bytes keep the fields apart: without them "ab" and "c" would give the same key
        // as "a" and "bc". The flag at the end has a fixed length and needs no separator.
        utfstring key = parts.hostAndPort;
        key += '\0';
        key += parts.host;
        key += '\0';
        key += parts.registrable;
        key += parts.hasRegistrable ? '1' : '0';
        // The size before the insertion is the index the new parts will get: the first parts get
        // 0, the next different ones 1, and a repeat of the first gets 0 again without being
        // stored.
        const auto [found, added] =
            m_partsIndex.try_emplace(std::move(key), static_cast<int32_t>(m_addressParts.size()));
        if (added)
            m_addressParts.push_back(std::move(parts));
        return found->second;
    }
    bool Unanswerable() const
    {
        // Mutable because the questions are const. Nothing sets it back to true, so one such
        // question spoils the whole record; the false returned merely lets the parse go on until
        // Prepare drops the result.
        m_usable = false;
        return false;
    }

    const CState& m_state;
    CPageHeaders m_headers;
    std::vector<CFact>& m_facts;
    std::vector<CSite::AddressParts>& m_addressParts;
    std::unordered_map<utfstring, int32_t> m_partsIndex;
    bool m_followsLinks;
    bool m_hasTitle;
    bool m_hasDocType;
    mutable bool m_usable = true;
};

} // namespace

// Checks the page under the lock, reads its state, then parses the file into a new record. The
// lock taken here is released before the parse. Null means there is no record to replay, whatever
// the reason.
std::unique_ptr<CPreparedPage> CPreparedPage::Prepare(CPage& page, const CHtmlCompilerSettings& settings)
{
    OsString path;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        const CLink* link = page.m_link.get();
        // The page needs an own link that exists and is not ignored, must belong to the start site
        // and have a status from 200 to 299: 204 passes, 304 and 404 do not.
        if (!link || !link->HasFlag(CLink::flagExists) || link->HasFlag(CLink::flagIgnored) ||
            page.m_site != g_theWeb.GetStartSite() || page.m_headers.m_status < 200 ||
            page.m_headers.m_status > 299)
            return nullptr;
        // Copied while the lock is held, because the path is used after its release.
        path = page.m_localFile;
    }
    if (path.empty() || GetMimeTypeKind(page.GetEffectiveMimeType()) != kMimeKindHtml)
        return nullptr;

    auto prepared = std::make_unique<CPreparedPage>();
    CPageHeaders headers;
    CHtmlCompilerSettings untimed = settings;
    // The crawl's parse timer counts the scan thread's parses only.
    untimed.parseTimer = nullptr;
    // Read before the parse, so that IsCurrent later compares against what held when the parse
    // began, not against changes made while it ran.
    if (!ReadState(page, untimed, path, prepared->m_state, &headers))
        return nullptr;
    CRecordingSink sink(prepared->m_state, std::move(headers), prepared->m_facts, prepared->m_addressParts);
    try
    {
        CHtmlCompiler::ParseFile(sink, path, untimed, 0);
    }
    catch (CError* error)
    {
        // Thrown as a pointer, so leaving the handler would not free it.
        CError::Release(error);
        return nullptr;
    }
    catch (const char*)
    {
        // The file could not be opened: the visit says so.
        return nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
    // Asked after the parse, since the last call of the extractor can still make the record
    // unusable.
    if (!sink.IsUsable())
        return nullptr;
    // The record waits for the page's visit: without the room the vector
    // grew into.
    prepared->m_facts.shrink_to_fit();
    prepared->m_addressParts.shrink_to_fit();
    return prepared;
}

CResolvedAddress CPreparedPage::CLinkFact::Resolved() const
{
    if (!rawIsAddress)
        return resolved;
    // Works on a copy, so the stored fact keeps its shortened form and the record can be replayed
    // from a const object.
    CResolvedAddress whole = resolved;
    whole.raw = link.address;
    return whole;
}

bool CPreparedPage::IsCurrent(const CPage& page, const CHtmlCompilerSettings& settings,
                              const OsString& localPath) const
{
    CState now;
    // Reads everything again through the function that filled the stored state, so both sides are
    // gathered alike. A page without a link or a file that cannot be read counts as not current.
    return ReadState(page, settings, localPath, now, nullptr) && now == m_state;
}

// Hands the facts over in the order the extractor gave them, because earlier ones can affect later
// ones, such as a stop to following links. It does not check whether the record still fits the
// page: that is for the caller to ask of IsCurrent first.
void CPreparedPage::Replay(CPage& page, CHtmlNameIndex* names) const
{
    const std::unique_ptr<CHtmlPageSink> record = MakeHtmlPageRecord(page, names);
    for (const CFact& fact : m_facts)
    {
        switch (fact.kind)
        {
        case CFact::Kind::Charset:
            record->SetCharset(fact.first, static_cast<int32_t>(fact.number));
            break;
        case CFact::Kind::ContentType:
            record->SetContentType(fact.first);
            break;
        case CFact::Kind::Header:
            record->AddHeader(fact.first, fact.second);
            break;
        case CFact::Kind::StopFollowingLinks:
            record->StopFollowingLinks();
            break;
        case CFact::Kind::LeavePageTree:
            record->LeavePageTree();
            break;
        case CFact::Kind::XmlDeclaration:
            record->SetXmlDeclaration();
            break;
        case CFact::Kind::Reexamine:
            record->SetReexamine();
            break;
        case CFact::Kind::Title:
            record->SetTitle(fact.first);
            break;
        case CFact::Kind::DocType:
            record->SetDocType(fact.first);
            break;
        case CFact::Kind::Meta:
            record->SetMeta(fact.first, fact.second);
            break;
        case CFact::Kind::Link:
            if (fact.link->resolvedAhead)
            {
                // The link's filing asks for these parts of its address;
                // they were parsed with the record.
                const int32_t parts = fact.link->partsIndex;
                // An index outside the list skips just the handing over of the parts; the link is
                // still added.
                if (parts >= 0 && static_cast<size_t>(parts) < m_addressParts.size())
                    CSite::KeepAddressParts(fact.link->resolved.url,
                                            m_addressParts[static_cast<size_t>(parts)]);
                // Goes to the page with the finished address instead of through the sink, whose
                // AddLinkOut takes the link as found.
                AddResolvedLinkOut(page, fact.link->link, fact.link->Resolved());
            }
            else
                record->AddLinkOut(fact.link->link);
            // This type could not be resolved ahead, so the page's own sink gets the link as found
            // and deals with it now.
            break;
        case CFact::Kind::Rule:
            record->NoteRule(fact.first.c_str(), static_cast<uint64_t>(fact.number));
            break;
        case CFact::Kind::ParseFailed:
            record->ParseFailed(fact.first.c_str());
            break;
        case CFact::Kind::Name:
            record->EnterName(fact.name->key, fact.name->value);
            break;
        }
    }
}
