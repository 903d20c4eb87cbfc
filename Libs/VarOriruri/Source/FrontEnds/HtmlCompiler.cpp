/*
 * Turns the callbacks of the HTML tag grammar into calls on the page sink. ParseFile and ParseText
 * look for a byte-order mark and transcode UTF-16, ParseStream does neither, and all three end in
 * Run, which joins scanner and compiler, parses and calls Finish. Attributes arrive one at a time,
 * so the link, META or PARAM in progress waits in a pending record until AddURL, AddMeta or
 * AddParam takes it. SetTagPosition has to come before the AddURL that finishes the tag's link,
 * which reads the stored position.
 */
#include "FrontEnds/HtmlCompiler.h"

#include "Foundation/LogContext.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/HtmlParser.hh"
#include "FrontEnds/HtmlScanner.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{

using token = yy::CHtmlParser::token;

// The character set a UTF-8 or UTF-16 byte-order mark at the start of the
// file names, or null.
const char* ByteOrderMarkLabel(const unsigned char* bytes, size_t length)
{
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return "utf-8";
    // Both byte orders give the same label, so TranscodeUtf16 has to look at the first byte again
    // to tell them apart.
    if (length >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE)))
        return "utf-16";
    return nullptr;
}

bool IsUtf16Label(const char* label)
{
    return label && std::strcmp(label, "utf-16") == 0;
}

// A UTF-16 page (after its byte-order mark) as UTF-8, so the byte-oriented
// scanner sees its markup.
std::string TranscodeUtf16(std::string_view bytes)
{
    // Needs at least the two bytes of the mark. FE FF means big-endian and FF FE little-endian, so
    // FF FE 3C 00 drops its mark and becomes the single byte "<".
    const bool bigEndian = static_cast<unsigned char>(bytes[0]) == 0xFE;
    return ConvertToUtf8(bytes.substr(2), bigEndian ? "utf-16be" : "utf-16le");
}

} // namespace

OsString NormaliseLabelText(const OsString& text)
{
    OsString out;
    size_t end = text.size();
    // Only this trailing scan removes tabs and line breaks; the loop below drops nothing but
    // spaces. "Top Of\tPage \r\n" therefore becomes "topof\tpage", with its inner tab kept.
    while (end > 0 && (text[end - 1] == L'\t' || text[end - 1] == L'\n' || text[end - 1] == L'\f' ||
                       text[end - 1] == L'\r' || text[end - 1] == L' '))
        --end;
    out.reserve(end);
    for (size_t i = 0; i < end; ++i)
    {
        wchar_t c = text[i];
        if (c == L' ')
            continue;
        // Only ASCII capitals are folded, independent of the locale; accented and other letters
        // stay as written.
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        out.push_back(c);
    }
    return out;
}

CHtmlCompilerSettings CHtmlCompilerSettings::FromPrefs(const CPrefs& prefs)
{
    // The parse timer is no part of the preferences and stays null here; a caller that wants
    // timing sets it afterwards.
    CHtmlCompilerSettings settings;
    settings.useRobotProtocol = prefs.m_useREP.m_value != 0;
    settings.useParamTags = prefs.m_useParamTags.m_value != 0;
    settings.parseJavaScript = prefs.m_useJavaScript.m_value != 0;
    return settings;
}

// Page and settings are kept as references, so both must outlive the compiler. Run meets this by
// keeping the compiler on its own stack.
CHtmlCompiler::CHtmlCompiler(CHtmlPageSink& page, const CHtmlCompilerSettings& settings,
                             uint64_t fixedPosition)
    : m_page(page), m_settings(settings), m_startTime(std::time(nullptr)), m_fixedPosition(fixedPosition)
{
}

CHtmlCompiler::~CHtmlCompiler() = default;

uint64_t CHtmlCompiler::PackPosition(int line, int column)
{
    return static_cast<uint32_t>(line) | (static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32);
}

CHtmlParseStats CHtmlCompiler::ParseFile(CHtmlPageSink& page, const OsString& path,
                                         const CHtmlCompilerSettings& settings, uint64_t fixedPosition)
{
    if (settings.parseTimer)
        settings.parseTimer->Start();
    g_theLog.Log(kLogCrawl, "\nCPage::ParseFile %ls (%hs)\n", path.c_str(), page.GetAddress().c_str());
    const std::string narrow = OsToNarrow(path);

    std::ifstream input(narrow, std::ios::in | std::ios::binary);
    if (!input)
    {
        // The throw passes over the stop at the end of the method, so the timer is stopped before
        // it.
        if (settings.parseTimer)
            settings.parseTimer->Stop();
        // A plain const char* is thrown, which a handler for std::exception does not catch.
        throw "couldn't open file";
    }
    // The byte order mark, then the page from its start.
    unsigned char head[3] = {};
    input.read(reinterpret_cast<char*>(head), sizeof head);
    const size_t headLength = static_cast<size_t>(input.gcount());
    const char* const label = ByteOrderMarkLabel(head, headLength);
    // A file shorter than three bytes leaves the stream in a failed state, in which the seek would
    // do nothing and the scanner would get no input.
    input.clear();
    input.seekg(0);

    CHtmlParseStats stats;
    if (IsUtf16Label(label))
    {
        // UTF-16: the whole page is transcoded before it is scanned.
        const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
        // The size is tested because this is a second read of the file, and cutting two bytes off
        // a shorter text would throw.
        std::istringstream transcoded(bytes.size() >= 2 ? TranscodeUtf16(bytes) : std::string());
        stats = Run(page, transcoded, label, true, settings, fixedPosition);
    }
    else
        stats = Run(page, input, label, false, settings, fixedPosition);
    if (settings.parseTimer)
        settings.parseTimer->Stop();
    return stats;
}

CHtmlParseStats CHtmlCompiler::ParseText(CHtmlPageSink& page, std::string_view bytes,
                                         const CHtmlCompilerSettings& settings, uint64_t fixedPosition)
{
    // An empty view passes length 0, and every byte test is preceded by a length test, so its data
    // pointer is not read.
    const char* label = ByteOrderMarkLabel(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           std::min<size_t>(bytes.size(), 3));
    const bool utf16 = IsUtf16Label(label);
    std::istringstream input(utf16 ? TranscodeUtf16(bytes) : std::string(bytes));
    return Run(page, input, label, utf16, settings, fixedPosition);
}

CHtmlParseStats CHtmlCompiler::ParseStream(CHtmlPageSink& page, std::istream& input,
                                           const CHtmlCompilerSettings& settings, uint64_t fixedPosition)
{
    // With a null label no UTF-16 is recognised or transcoded on this path; such a page needs
    // ParseFile or ParseText.
    return Run(page, input, nullptr, false, settings, fixedPosition);
}

CHtmlParseStats CHtmlCompiler::Run(CHtmlPageSink& page, std::istream& input, const char* label,
                                   bool transcoded, const CHtmlCompilerSettings& settings,
                                   uint64_t fixedPosition)
{
    CHtmlScanner scanner(input, &page);
    // The page is recorded as utf-16 below, but the bytes being scanned are UTF-8 by now. Convert
    // asks the scanner for the character set, so this keeps it from decoding them as UTF-16.
    if (transcoded)
        scanner.SetTextCharset("utf-8");
    CHtmlCompiler compiler(page, settings, fixedPosition);
    // Must be set before the parse: without a scanner Convert falls back to the page's header
    // character set, and StartScript does nothing.
    compiler.m_scanner = &scanner;
    if (label)
        page.SetCharset(label, kCharsetFromByteOrderMark);
    CHtmlParseStats stats;
    stats.result = Parse(compiler);
    compiler.Finish();
    stats.tokens = compiler.m_numTokens;
    stats.syntaxErrors = compiler.GetSyntaxErrorCount();
    // Read after Finish, because a refresh META still pending at the end can add one more link to
    // the count.
    stats.links = compiler.m_item;
    return stats;
}

// The end of a parse: what is still pending is finished, and a page without
// a title is titled with its address.
void CHtmlCompiler::Finish()
{
    // The link is finished before the META, so a Robots instruction still pending at the end does
    // not hold it back.
    if (m_pendingLink)
    {
        if (m_pendingLink->link)
            g_theLog.Log(kLogCrawl, "CHtmlCompiler::AddUnusedLink adding unused link %hs\n",
                         m_pendingLink->link->address.c_str());
        AddURL();
    }
    if (m_pendingMeta)
    {
        yy::location start;
        start.initialize(nullptr, 1, 1);
        AddMeta(start);
    }
    g_theLog.Log(kLogCrawl, "CHtmlCompiler::AddUnusedLink m_item %ld m_numTokens %ld\n",
                 static_cast<long>(m_item), static_cast<long>(m_numTokens));
    if (!m_page.HasTitle())
        m_page.SetTitle(m_page.GetAddress());
}

utfstring CHtmlCompiler::Convert(std::string_view text) const
{
    const utfstring charset = m_scanner ? m_scanner->GetTextCharset() : m_page.GetCharset();
    return ConvertToUtf8(text, charset.c_str());
}

uint64_t CHtmlCompiler::LinkPosition(const yy::location& location) const
{
    // Zero means that no fixed position was given, so 0 itself cannot be stamped on links.
    if (m_fixedPosition != 0)
        return m_fixedPosition;
    return PackPosition(location.begin.line, location.begin.column);
}

void CHtmlCompiler::CountLink()
{
    ++m_item;
    // No status during the first wall-clock second of a parse.
    if (std::time(nullptr) > m_startTime)
        AppStatus(kTextAnalyzingLink, static_cast<int>(m_item));
}

CHtmlCompiler::PendingLink& CHtmlCompiler::GetPendingLink()
{
    if (!m_pendingLink)
        m_pendingLink = std::make_unique<PendingLink>();
    return *m_pendingLink;
}

void CHtmlCompiler::SetTagPosition(const yy::location& location)
{
    m_tagPosition = PackPosition(location.begin.line, location.begin.column);
}

void CHtmlCompiler::AttrURL(const char* address, int linkType, const yy::location& location)
{
    if (m_pendingLink && m_pendingLink->link)
    {
        // The link of an earlier tag that never finished.
        g_theLog.Log(kLogCrawl, "AttrURL adding unused link %hs\n", m_pendingLink->link->address.c_str());
        AddURL();
    }
    g_theLog.Log(kLogTrace, "AttrURL %hs\n", address);
    auto link = std::make_unique<CHtmlFoundLink>();
    // The bytes are converted while the link is made, so the stored address is already UTF-8 when
    // AddURL hands it over.
    link->address = Convert(address);
    link->type = linkType;
    link->position = LinkPosition(location);
    // A record that so far holds only a rel is reused, so rel may come before or after the address
    // within a tag.
    GetPendingLink().link = std::move(link);
    // Counted when the link is made, so one that AddURL later drops, such as a stylesheet, is
    // still in the total.
    CountLink();
}

void CHtmlCompiler::AttrISMAP()
{
    // Only a link already pending can be retyped. It stays pending, and AddURL later treats it
    // like other links, now with the ISMAP type.
    if (m_pendingLink && m_pendingLink->link)
    {
        m_pendingLink->link->type = kHtmlLinkIsMap;
        g_theLog.Log(kLogCrawl, "AttrISMAP: ignoring URL %hs\n", m_pendingLink->link->address.c_str());
    }
    else
        g_theLog.Log(kLogCrawl, "AttrsISMAP no current link!!!\n");
}

void CHtmlCompiler::AddIdOrName(const char* value)
{
    const OsString wide = Utf8ToOs(Convert(value));
    // The normalised text is the lookup key, while the second argument keeps the spelling of the
    // page.
    m_page.EnterName(NormaliseLabelText(wide), wide);
}

void CHtmlCompiler::SetLinkRel(const char* value)
{
    GetPendingLink().rel = value;
}

void CHtmlCompiler::AttrRev(const char* value)
{
    g_theLog.Log(kLogCrawl, "AttrRev: %hs\n", value);
}

void CHtmlCompiler::AttrTitle(const char* value)
{
    g_theLog.Log(kLogCrawl, "AttrTitle: %hs\n", value);
}

void CHtmlCompiler::SetMetaName(const char* value)
{
    if (!m_pendingMeta)
        m_pendingMeta = std::make_unique<PendingMeta>();
    m_pendingMeta->name = value;
}

void CHtmlCompiler::SetMetaHttpEquiv(const char* value)
{
    // http-equiv and name share one slot, so AddMeta handles both alike; if a tag has both, the
    // one read last counts.
    SetMetaName(value);
}

void CHtmlCompiler::SetMetaContent(const char* value)
{
    if (!m_pendingMeta)
        m_pendingMeta = std::make_unique<PendingMeta>();
    m_pendingMeta->content = value;
}

// A META charset names the page's character set unless a stronger source
// (the byte-order mark) did. A page scanned byte by byte that calls itself
// UTF-16 cannot be, and is read as UTF-8, as browsers do.
void CHtmlCompiler::SetMetaCharset(const char* value)
{
    utfstring label = Convert(value);
    // Compared by encoding code and not by text, so that every spelling that resolves to one of
    // the two UTF-16 encodings is caught.
    const int code = LookupEncodingLabel(label.c_str(), nullptr);
    if (code == kEncodingUtf16BE || code == kEncodingUtf16LE)
        label = "utf-8";
    m_page.SetCharset(label, kCharsetFromMetaCharset);
}

void CHtmlCompiler::AddMeta(const yy::location& location)
{
    if (!m_pendingMeta)
        return;
    // Taking the record out first leaves the slot empty, so name and content cannot carry over
    // into the next META.
    const std::unique_ptr<PendingMeta> meta = std::move(m_pendingMeta);
    const utfstring name = Convert(meta->name);
    const utfstring content = Convert(meta->content);
    m_page.SetMeta(name, content);

    // The names tested below are plain ASCII, so the unconverted bytes are compared; the page gets
    // the converted forms.
    const std::string_view rawName = meta->name;
    if (EqualsIgnoringAsciiCase(rawName, "Generator"))
    {
        if (ContainsIgnoringAsciiCase(meta->content, "Quorvane") ||
            ContainsIgnoringAsciiCase(meta->content, "Brisane Site Quorv"))
        {
            m_page.LeavePageTree();
            g_theLog.Log(kLogCrawl, "AddMeta: ignoring links in Quorvane site map\n");
        }
    }
    else if (EqualsIgnoringAsciiCase(rawName, "Robots"))
    {
        // These are substring tests, so "noindex, nofollow" matches. The flag is read as each link
        // is added, so links handed over before this META stay.
        if (m_settings.useRobotProtocol && (ContainsIgnoringAsciiCase(meta->content, "NOFOLLOW") ||
                                            ContainsIgnoringAsciiCase(meta->content, "NONE")))
        {
            m_page.StopFollowingLinks();
            if (m_page.IsHomePageOfHomeSite())
            {
                m_page.NoteRule("ErrCrawlBlockedByRobotsMeta",
                                PackPosition(location.begin.line, location.begin.column));
                m_page.BlockHomeSite();
            }
            g_theLog.Log(kLogCrawl, "AddMeta: ignoring links due to Robots META tag\n");
        }
    }
    else if (EqualsIgnoringAsciiCase(rawName, "Content-Type"))
    {
        // A value that mentions utf-16 is not passed on as the content type, though SetMeta above
        // has already recorded it.
        if (!ContainsIgnoringAsciiCase(meta->content, "utf-16"))
            m_page.SetContentType(content);
    }
    else if (EqualsIgnoringAsciiCase(rawName, "Content-Language"))
        m_page.AddHeader(name, content);
    else if (EqualsIgnoringAsciiCase(rawName, "Refresh"))
    {
        uint64_t delay = 0;
        utfstring address;
        // A page that refreshes to itself is skipped; it would otherwise become a redirect or a
        // link to its own address.
        if (ParseRefreshContent(content, m_page.GetAddress(), &delay, &address) && !m_page.IsOwnUrl(address))
        {
            // A delay of 0 counts as a redirect, while a longer one, such as 5 seconds, only
            // yields an ordinary link to the target.
            if (delay == 0)
            {
                // The page itself took the address: it is examined again
                // under its new address.
                if (!m_page.SetRedirectUrl(address))
                    m_page.SetReexamine();
            }
            else
                AddURL(address, kHtmlLinkAnchor, location);
        }
    }
}

void CHtmlCompiler::SetParamName(const char* value)
{
    if (!m_pendingParam)
        m_pendingParam = std::make_unique<PendingParam>();
    m_pendingParam->name = value;
}

void CHtmlCompiler::SetParamValue(const char* value)
{
    if (!m_pendingParam)
        m_pendingParam = std::make_unique<PendingParam>();
    m_pendingParam->value = value;
}

void CHtmlCompiler::AddParam(const yy::location& location)
{
    if (!m_pendingParam)
        return;
    const std::unique_ptr<PendingParam> param = std::move(m_pendingParam);
    if (m_settings.useParamTags &&
        (ContainsIgnoringAsciiCase(param->name, "link") || ContainsIgnoringAsciiCase(param->name, "url") ||
         ContainsIgnoringAsciiCase(param->name, "href")))
    {
        g_theLog.Log(kLogTrace, "AddParam: adding name=%hs value=%hs\n", param->name.c_str(),
                     param->value.c_str());
        std::string value = param->value;
        // The text from the last bar on is cut off: "next.html|Next page" gives "next.html", and
        // "a|b|c" gives "a|b".
        const size_t bar = value.rfind('|');
        if (bar != std::string::npos)
            value.resize(bar);
        AddConvertedURL(value.c_str(), kHtmlLinkAnchor, location);
    }
}

void CHtmlCompiler::AddConvertedURL(const char* address, int linkType, const yy::location& location)
{
    AddURL(Convert(address), linkType, location);
}

void CHtmlCompiler::AddURL(const utfstring& address, int linkType, const yy::location& location)
{
    // For addresses complete in one call, with no pending record. Here a refused address returns
    // before CountLink, so it is not counted.
    if (!m_page.FollowsLinks() || !m_page.OwnLinkExists())
        return;
    g_theLog.Log(kLogTrace, "AddURL: adding %hs, type %d\n", address.c_str(), linkType);
    CHtmlFoundLink link;
    link.address = address;
    link.type = linkType;
    link.position = LinkPosition(location);
    if (linkType == kHtmlLinkBase)
        m_page.SetBaseLink(link);
    else
        m_page.AddLinkOut(link);
    CountLink();
}

// Finishes the link of the tag just read. A record without a link (a rel
// on a tag without an address) ends here too, so that its rel does not
// apply to the next tag's link.
void CHtmlCompiler::AddURL()
{
    if (!m_pendingLink)
        return;
    const std::unique_ptr<PendingLink> pending = std::move(m_pendingLink);
    if (!pending->link)
        return;
    CHtmlFoundLink& link = *pending->link;
    // Replaces the attribute position that AttrURL stored with that of the whole tag, unless a
    // fixed position applies.
    link.position = m_fixedPosition != 0 ? m_fixedPosition : m_tagPosition;
    if (link.type == kHtmlLinkBase)
    {
        // A base address is set even when the page's links are not followed, because this returns
        // before that test.
        m_page.SetBaseLink(link);
        return;
    }
    if (link.type == kHtmlLinkElement)
    {
        // Tested first, so a rel naming both stylesheet and canonical is dropped. Of the other
        // LINK elements only canonical ones get through, whether or not the page's links are
        // followed.
        if (ContainsIgnoringAsciiCase(pending->rel, "stylesheet"))
            return;
        if (ContainsIgnoringAsciiCase(pending->rel, "canonical"))
        {
            g_theLog.Log(kLogTrace, "AddURL: set canonical URL %hs\n", link.address.c_str());
            // A canonical address that leads back to this page says nothing new and makes no link.
            if (m_page.IsThisPage(link.address))
                return;
            link.type = kHtmlLinkCanonical;
            m_page.AddLinkOut(link);
        }
        return;
    }
    g_theLog.Log(kLogTrace, "AddURL: adding link %hs\n", link.address.c_str());
    const bool nomap = ContainsIgnoringAsciiCase(pending->rel, "nomap");
    const bool nocrawl = ContainsIgnoringAsciiCase(pending->rel, "nocrawl");
    // nomap only marks the link hidden and still hands it over; nocrawl keeps it from the page
    // altogether.
    if (nomap)
    {
        link.hidden = true;
        g_theLog.Log(kLogCrawl, "AddMeta: ignoring link %hs due to rel=nomap tag\n", link.address.c_str());
    }
    // With parseJavaScript on, page checking finds these links instead. Base and canonical links
    // have returned above and do not depend on that setting.
    if (m_page.FollowsLinks() && m_page.OwnLinkExists() && !nocrawl && !m_settings.parseJavaScript)
        m_page.AddLinkOut(link);
}

void CHtmlCompiler::EndApplet() {}

void CHtmlCompiler::SetTitleText(const char* text)
{
    // The first title wins, including one the page had before the parse.
    if (!m_page.HasTitle())
        m_page.SetTitle(Convert(text));
}

void CHtmlCompiler::StartScript()
{
    // When the current token is already SCRIPT_END the element is over, and there is no content
    // left for the scanner to read.
    if (m_currentToken != token::SCRIPT_END && m_scanner)
        m_scanner->StartElementContent(token::SCRIPT_START);
}

// A page typed as HTML that does not begin with markup is a finding.
void CHtmlCompiler::UnexpectedToken(int code)
{
    if (code == token::NOT_MARKUP && m_page.IsTypedAsHtml())
        m_page.NoteRule("ErrCrawlExpectedHtml", PackPosition(1, 1));
}

void CHtmlCompiler::SetDoctype(const char* text)
{
    const utfstring docType = Convert(text);
    if (!m_page.HasDocType() || docType.empty())
        m_page.SetDocType(docType);
}

void CHtmlCompiler::NoteOnClick() {}

void CHtmlCompiler::ScannerFailed(const char* message)
{
    m_page.ParseFailed(message);
}
