// The link extractor over small pages: which links, titles, meta entries,
// character sets and flags reach the page.
#include "FrontEnds/HtmlCompiler.h"
#include "FrontEnds/HtmlTestPage.h"
#include "Settings/Prefs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace
{

using Links = std::vector<std::string>;

// Feeds small HTML strings to CHtmlCompiler and checks what reaches an HtmlTestPage, which records
// links, titles, meta entries, headers, redirects and findings. Most tests go through Parse, which
// hands back the page it was given, or through LinksOf when the link texts are enough. Flags and
// headers that steer a parse are set on the page beforehand. Expected links read as a type number
// and an address, with "hidden" added where it applies. The last tests read from a failing stream
// and from a file instead of a string.
HtmlTestPage& Parse(HtmlTestPage& page, const std::string& text, const CHtmlCompilerSettings& settings = {})
{
    CHtmlCompiler::ParseText(page, text, settings, 0);
    return page;
}

Links LinksOf(const std::string& text, const CHtmlCompilerSettings& settings = {})
{
    HtmlTestPage page;
    return Parse(page, text, settings).LinkTexts();
}

TEST(HtmlCompiler, SettingsComeFromTheSettingsObject)
{
    CPrefs prefs("", false);
    prefs.m_useREP.m_value = 0;
    prefs.m_useParamTags.m_value = 1;
    // The value 2 shows that a setting other than 1 also turns the flag on.
    prefs.m_useJavaScript.m_value = 2;
    const CHtmlCompilerSettings settings = CHtmlCompilerSettings::FromPrefs(prefs);
    EXPECT_FALSE(settings.useRobotProtocol);
    EXPECT_TRUE(settings.useParamTags);
    EXPECT_TRUE(settings.parseJavaScript);
}

TEST(HtmlCompiler, LinksByTagAndAttribute)
{
    // The leading number is the link type: 1 for A and AREA, 2 for FRAME, 3 for IMG, and 4 for an
    // IMG whose ismap comes after its src. The rel=next link and the script address add nothing.
    EXPECT_EQ(LinksOf("<html>\n<a href=a.html>A</a><img src=i.png><img src=m.png ismap><frame src=f.html>"
                      "<area href=r.html><link rel=next href=n.html><script src=s.js></script>"),
              (Links{"1 a.html", "3 i.png", "4 m.png", "2 f.html", "1 r.html"}));
}

TEST(HtmlCompiler, LinkElementsDecidedByRel)
{
    HtmlTestPage page;
    // Stylesheet and icon links are left out. A canonical address that leads back to the page
    // gives no link even with a fragment, so /other.html alone remains.
    Parse(page, "<html>\n<link rel='alternate stylesheet' href=s.css><link rel=Canonical href=page.html#top>"
                "<link rel=canonical href=/other.html><link rel=icon href=i.ico>");
    EXPECT_EQ(page.LinkTexts(), Links{"14 /other.html"});
}

TEST(HtmlCompiler, RelNomapHidesAndNocrawlDrops)
{
    // The nocrawl stands after its href, so a link can't be settled until its whole tag is read.
    // The nomap on an anchor without an address must not carry over and hide the link to c.
    EXPECT_EQ(
        LinksOf(
            "<html>\n<a rel=NoMap href=a>a</a><a href=b rel=nocrawl>b</a><a rel=nomap>x</a><a href=c>c</a>"),
        (Links{"1 a hidden", "1 c"}));
}

TEST(HtmlCompiler, ParseJavaScriptLeavesTagLinksToPageChecking)
{
    CHtmlCompilerSettings settings;
    settings.parseJavaScript = true;
    HtmlTestPage page;
    Parse(page,
          "<html>\n<base href=http://b.test/><a href=a>a</a><img src=i><frame src=f><area href=r>"
          "<link rel=canonical href=/c>",
          settings);
    // The canonical link and the base address still arrive in this mode, while A, IMG, FRAME and
    // AREA give no links.
    EXPECT_EQ(page.LinkTexts(), Links{"14 /c"});
    ASSERT_EQ(page.baseLinks.size(), 1u);
    EXPECT_EQ(page.baseLinks[0].address, "http://b.test/");
}

TEST(HtmlCompiler, PendingLinksFinishAtTheNextAddressAndAtTheEnd)
{
    HtmlTestPage page;
    // Neither anchor is closed: the second address completes the first link, and the end of the
    // text completes the second.
    Parse(page, "<html>\n<a href=one>1\n<a href=two>2");
    ASSERT_EQ(page.LinkTexts(), (Links{"1 one", "1 two"}));
    // Each carries the position of its own tag.
    EXPECT_EQ(page.links[0].position, CHtmlCompiler::PackPosition(2, 1));
    // PackPosition takes the line, then the column, both counted from 1. The second tag follows
    // two line ends, hence 3 and 1.
    EXPECT_EQ(page.links[1].position, CHtmlCompiler::PackPosition(3, 1));
}

TEST(HtmlCompiler, FixedPositionIsStampedOnEveryLink)
{
    HtmlTestPage page;
    const uint64_t fixed = CHtmlCompiler::PackPosition(7, 9);
    // A nonzero last argument replaces the scanned tag positions, for anchors and params alike.
    // The 0 passed by Parse keeps them.
    CHtmlCompiler::ParseText(page, "<html>\n<a href=a>a</a><param name=url value=p>", {}, fixed);
    ASSERT_EQ(page.links.size(), 2u);
    EXPECT_EQ(page.links[0].position, fixed);
    EXPECT_EQ(page.links[1].position, fixed);
}

TEST(HtmlCompiler, LinksNeedFollowLinksAndAnExistingOwnLink)
{
    HtmlTestPage noFollow;
    noFollow.followLinks = false;
    EXPECT_TRUE(Parse(noFollow, "<html>\n<a href=a>a</a><param name=url value=p>").links.empty());
    HtmlTestPage missing;
    // Either flag is enough by itself to suppress both the anchor and the param link.
    missing.ownLinkExists = false;
    EXPECT_TRUE(Parse(missing, "<html>\n<a href=a>a</a><param name=url value=p>").links.empty());
}

TEST(HtmlCompiler, ParamLinks)
{
    // The value is cut at its second bar, so a.swf|b|c becomes a.swf|b. The name src makes no
    // link; HREF does, in capitals and even after its value.
    EXPECT_EQ(LinksOf("<html>\n<param name=movieURL value='a.swf|b|c'><param name=src value=x>"
                      "<param value=h.html name=HREF>"),
              (Links{"1 a.swf|b", "1 h.html"}));
    CHtmlCompilerSettings off;
    off.useParamTags = false;
    EXPECT_TRUE(LinksOf("<html>\n<param name=url value=a>", off).empty());
}

TEST(HtmlCompiler, BaseTagSetsTheBaseLinkOnly)
{
    HtmlTestPage page;
    Parse(page, "<html>\n<base href='http://base.test/x/'>");
    EXPECT_TRUE(page.links.empty());
    ASSERT_EQ(page.baseLinks.size(), 1u);
    EXPECT_EQ(page.baseLinks[0].type, kHtmlLinkBase);
    EXPECT_EQ(page.baseLinks[0].address, "http://base.test/x/");
}

TEST(HtmlCompiler, TitlesFirstWinsElseTheAddress)
{
    HtmlTestPage twoTitles;
    EXPECT_EQ(Parse(twoTitles, "<html>\n<title>First</title><title>Second</title>").title, "First");
    HtmlTestPage none;
    EXPECT_EQ(Parse(none, "<html>\n<p>no title").title, none.address);
    HtmlTestPage empty;
    // An empty title counts as none, so the address stands in for it as well.
    EXPECT_EQ(Parse(empty, "<html>\n<title></title>").title, empty.address);
}

TEST(HtmlCompiler, DoctypeIsKeptOnce)
{
    HtmlTestPage page;
    EXPECT_EQ(Parse(page, "<!DOCTYPE html>\n<html><!doctype other>").docType, "<!DOCTYPE html>");
}

TEST(HtmlCompiler, NamesGoToTheNameIndex)
{
    HtmlTestPage page;
    Parse(page, "<html>\n<h2 id='Sec One '><a name=Top>t</a><label for=Field>");
    // The size is checked before the lookups because operator[] would insert a missing key. Keys
    // are lowercased with blanks removed, so 'Sec One ' is filed under secone, while the stored
    // name keeps its case and trailing blank.
    EXPECT_EQ(page.names.size(), 3u);
    EXPECT_EQ(page.names[L"secone"], L"Sec One ");
    EXPECT_EQ(page.names[L"top"], L"Top");
    EXPECT_EQ(page.names[L"field"], L"Field");
}

struct RefreshCase
{
    const char* content;
    Links links;
    std::vector<utfstring> redirects;
};

TEST(HtmlCompiler, RefreshRedirectsOrAddsALink)
{
    // A zero delay redirects and a longer one adds a link; .5 counts as zero. A semicolon, comma
    // or blank may end the delay, and "urlx.html" without an equals sign is itself the address.
    // Quotes are dropped and a blank in the address becomes %20. A bare number, a missing or
    // malformed delay, the page's own address and an unparsable address give neither.
    const RefreshCase cases[] = {
        {"0; url='next.html'", {}, {"http://example.test/dir/next.html"}},
        {"0;URL='/a b'", {}, {"http://example.test/a%20b"}},
        {"5; URL=later.html", {"1 http://example.test/dir/later.html"}, {}},
        {"3,url=x.html", {"1 http://example.test/dir/x.html"}, {}},
        {"0 other.html", {}, {"http://example.test/dir/other.html"}},
        {"0;urlx.html", {}, {"http://example.test/dir/urlx.html"}},
        {"  .5; url=dot.html", {}, {"http://example.test/dir/dot.html"}},
        {"7", {}, {}},
        {"0; url=page.html", {}, {}},
        {"abc", {}, {}},
        {"5abc", {}, {}},
        {"0; url=http://[bad", {}, {}},
    };
    for (const RefreshCase& c : cases)
    {
        HtmlTestPage page;
        Parse(page, std::string("<html>\n<meta http-equiv=Refresh content=\"") + c.content + "\">");
        EXPECT_EQ(page.LinkTexts(), c.links) << c.content;
        EXPECT_EQ(page.redirects, c.redirects) << c.content;
        EXPECT_EQ(page.reexamine, !c.redirects.empty()) << c.content;
        // The meta entry is recorded even when its content leads nowhere, with the name spelled as
        // in the page.
        ASSERT_EQ(page.meta.size(), 1u);
        EXPECT_EQ(page.meta[0].first, "Refresh");
    }
    HtmlTestPage known;
    known.redirectKnown = true;
    Parse(known, "<html>\n<meta http-equiv=refresh content='0;url=k.html'>");
    // A redirect already known is still reported, but it doesn't ask for the page to be examined
    // again.
    EXPECT_EQ(known.redirects.size(), 1u);
    EXPECT_FALSE(known.reexamine);
}

TEST(HtmlCompiler, RobotsNofollowStopsLaterLinks)
{
    const std::string text =
        "<html>\n<a href=before>b</a><meta name=ROBOTS content='index, NoFollow'><a href=after>a</a>";
    HtmlTestPage page;
    Parse(page, text);
    // The rule takes effect from its tag onward: the earlier link stays and the later one is
    // dropped. NoFollow is matched without regard to case, inside a comma-separated list.
    EXPECT_EQ(page.LinkTexts(), Links{"1 before"});
    EXPECT_FALSE(page.followLinks);
    EXPECT_TRUE(page.rules.empty());

    CHtmlCompilerSettings off;
    off.useRobotProtocol = false;
    HtmlTestPage ignored;
    Parse(ignored, text, off);
    EXPECT_EQ(ignored.LinkTexts(), (Links{"1 before", "1 after"}));
    // Ignoring the robots rule doesn't remove the tag from the recorded meta entries.
    EXPECT_EQ(ignored.meta.size(), 1u);

    HtmlTestPage home;
    home.homePage = true;
    Parse(home, "<html>\n<meta name=robots content=none>");
    EXPECT_TRUE(home.homeSiteBlocked);
    EXPECT_EQ(home.rules, std::vector<std::string>{"ErrCrawlBlockedByRobotsMeta@2:1"});
}

TEST(HtmlCompiler, GeneratorOfOurOwnMapsLeavesThePageTree)
{
    HtmlTestPage ours;
    EXPECT_FALSE(
        Parse(ours, "<html>\n<meta name=generator content='Made by BRISANE site quorv 3'>").treeLinks);
    // The generator's content decides, not the presence of the tag.
    HtmlTestPage other;
    EXPECT_TRUE(Parse(other, "<html>\n<meta name=generator content='Hugo'>").treeLinks);
}

TEST(HtmlCompiler, ContentTypeAndLanguageReachTheHeaders)
{
    HtmlTestPage page;
    Parse(page, "<html>\n<meta http-equiv=Content-Type content='text/html; charset=iso-8859-2'>"
                "<meta http-equiv=content-language content='de, en'>");
    EXPECT_EQ(page.headers.m_charset, "iso-8859-2");
    EXPECT_EQ(page.headers.m_headers["content-language"], "de, en");

    HtmlTestPage utf16;
    Parse(utf16, "<html>\n<meta http-equiv=Content-Type content='text/html; charset=UTF-16'>");
    // A meta tag that could be read as single bytes can't belong to a UTF-16 page, so the declared
    // charset is ignored.
    EXPECT_EQ(utf16.headers.m_charset, "");
}

TEST(HtmlCompiler, ByteOrderMarkBeatsMetaCharset)
{
    HtmlTestPage page;
    Parse(page, "\xEF\xBB\xBF<html>\n<meta charset=iso-8859-2>");
    EXPECT_EQ(page.headers.m_charset, "utf-8");
    EXPECT_EQ(page.headers.m_charsetPriority, 5);

    // A charset that came with the response is stronger than the page's.
    HtmlTestPage http;
    // This must be set before parsing, so that the page's own declaration meets a stronger one
    // already in place.
    http.headers.SetCharset("koi8-r", kCharsetPriorityHttp);
    Parse(http, "<html>\n<meta charset=ISO-8859-2>");
    EXPECT_EQ(http.headers.m_charset, "koi8-r");
}

TEST(HtmlCompiler, ReferencesAndBytesConvertAlikeInTheDeclaredCharset)
{
    HtmlTestPage page;
    Parse(page, "<html>\n<meta charset=windows-1252><title>&eacute;\xE9&#233;&#150;</title><a "
                "href='caf\xE9&eacute;'>x</a>");
    // The named reference, the raw byte and &#233; all become the same letter, C3 A9 in UTF-8.
    // &#150; is taken as windows-1252 byte 0x96, the en dash E2 80 93, and not as a control
    // character.
    EXPECT_EQ(page.title, "\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x80\x93");
    EXPECT_EQ(page.LinkTexts(), Links{"1 caf\xC3\xA9\xC3\xA9"});
}

TEST(HtmlCompiler, Utf16PagesAreScannedAsText)
{
    const std::u16string text = u"<html>\n<title>\u00C4rger</title><a href=\"x.html\">x</a>";
    for (const bool bigEndian : {true, false})
    {
        // The bytes are put together by hand, mark first, so both orders are tested whatever the
        // byte order of the machine.
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t c : text)
        {
            const char high = static_cast<char>(c >> 8);
            const char low = static_cast<char>(c & 0xFF);
            // Building strings from the two characters keeps the zero high bytes, which would end
            // a C string.
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        HtmlTestPage page;
        Parse(page, bytes);
        EXPECT_EQ(page.LinkTexts(), Links{"1 x.html"});
        EXPECT_EQ(page.title, "\xC3\x84rger");
        EXPECT_EQ(page.headers.m_charset, "utf-16le"); // "utf-16" names little-endian
        EXPECT_EQ(page.charsetCalls.front(), "utf-16/5");
    }
}

TEST(HtmlCompiler, NotMarkupIsAFindingOnlyForHtmlPages)
{
    HtmlTestPage html;
    EXPECT_EQ(Parse(html, "plain text, not a page").rules,
              std::vector<std::string>{"ErrCrawlExpectedHtml@1:1"});
    HtmlTestPage other;
    other.typedAsHtml = false;
    EXPECT_TRUE(Parse(other, "plain text, not a page").rules.empty());
}

// A stream that breaks while it is being read.
class BreakingBuffer : public std::streambuf
{
public:
    explicit BreakingBuffer(std::string head) : m_head(std::move(head))
    {
        // Reads are served from m_head until it is used up; the next one calls underflow, which
        // throws.
        setg(m_head.data(), m_head.data(), m_head.data() + m_head.size());
    }

protected:
    // std::istream catches this exception and marks itself bad, so the scanner meets a failed read
    // and its own message is reported instead of this text.
    int_type underflow() override { throw std::runtime_error("disk gone"); }

private:
    std::string m_head;
};

TEST(HtmlCompiler, AScannerFailureEndsThePageWithAnIssueAndKeepsItsLinks)
{
    // The stream breaks after the first read of the scanning engine.
    BreakingBuffer buffer("<html>\n<a href=kept>k</a><title>T</title><a href=pending>" +
                          std::string(9000, ' '));
    // The 9000 blanks make the text outlast one read, so the tags are already scanned when the
    // stream breaks.
    std::istream input(&buffer);
    HtmlTestPage page;
    CHtmlCompiler::ParseStream(page, input, {}, 0);
    EXPECT_EQ(page.failures, std::vector<std::string>{"input in flex scanner failed"});
    // The second anchor was still open at the failure, yet its link is completed as at a normal
    // end of text.
    EXPECT_EQ(page.LinkTexts(), (Links{"1 kept", "1 pending"}));
    EXPECT_EQ(page.title, "T");
}

TEST(HtmlCompiler, ParseFileReadsTheStoredPageOrFails)
{
    // The process id keeps test runs at the same time from sharing a file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quorv-html-" + std::to_string(::getpid()) + ".html");
    {
        // The inner block closes the stream, so the bytes are on disk before the page is read.
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBF<html>\n<a href=f.html>f</a>";
    }
    HtmlTestPage page;
    CHtmlCompiler::ParseFile(page, path.wstring(), {}, 0);
    EXPECT_EQ(page.LinkTexts(), Links{"1 f.html"});
    EXPECT_EQ(page.charsetCalls.front(), "utf-8/5");
    // Removing the file makes the same path serve as the missing one below.
    std::filesystem::remove(path);

    HtmlTestPage missing;
    try
    {
        CHtmlCompiler::ParseFile(missing, path.wstring(), {}, 0);
        ADD_FAILURE() << "no failure";
    }
    catch (const char* text)
    {
        // The failure is thrown as a plain C string, so the contents are compared and not the
        // pointers.
        EXPECT_STREQ(text, "couldn't open file");
    }
}

} // namespace
