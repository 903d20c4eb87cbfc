// The rule set that ships with the program: it is packed from its source,
// loads, holds what the program names, its XPath compiles, and its
// link-parsing rules find the links of a page.
#include "Checking/PageFilter.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Settings/RuleTestSupport.h"

#include <libxml/xpath.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace
{

// The tests' own folder comes from a build definition, and the rule source is found relative to
// it, so the working directory does not matter.
const std::filesystem::path kSource = std::filesystem::path(QUORV_TEST_SOURCE_DIR) / ".." / "Resources" /
                                      "Rules" / "source" / "current.ruleset.xml";

// Every test of this fixture starts with the shipped rule set already loaded into g_theRuleSet.
class AuthoredRuleSetTest : public RuleSetFixture
{
protected:
    void SetUp() override
    {
        // An override replaces the base set-up, so it has to be called by hand, and before
        // anything is loaded.
        RuleSetFixture::SetUp();
        LoadBuiltRuleSet();
        // A load that reported something is not worth testing further: after a fatal failure in
        // SetUp, GoogleTest skips the body of the test.
        ASSERT_TRUE(MessageTexts().empty());
    }
};

// Tells whether libxml2 accepts the expression. It is compiled without a context or a document, so
// only the syntax is checked; an unknown function or variable name would show up no earlier than
// on evaluation.
bool Compiles(const utfstring& xpath)
{
    xmlXPathCompExprPtr compiled = xmlXPathCompile(reinterpret_cast<const xmlChar*>(xpath.c_str()));
    if (!compiled)
        return false;
    // The compiled form belongs to the caller, and only the success of compiling is of interest
    // here.
    xmlXPathFreeCompExpr(compiled);
    return true;
}

// The page filter a page checker fills from the elements and attributes of
// a copy.
void EnterCopy(xmlNodePtr node, CPageFilter& filter)
{
    // Goes through the node and the siblings after it, and calls itself for the children, so one
    // call with the root element covers the whole tree. A null node, as under an empty element,
    // ends the recursion.
    for (xmlNodePtr child = node; child; child = child->next)
    {
        // Text and comments add nothing to the filter, and the attribute list read below belongs
        // to elements.
        if (child->type != XML_ELEMENT_NODE)
            continue;
        filter.EnterElementName(reinterpret_cast<const char*>(child->name));
        for (xmlAttrPtr attribute = child->properties; attribute; attribute = attribute->next)
        {
            // Joins the text and entity pieces of the value into a newly allocated string. An
            // attribute with an empty value may give null, which is entered as an empty string so
            // that its name still reaches the filter.
            xmlChar* value = xmlNodeListGetString(child->doc, attribute->children, 1);
            filter.EnterAttribute(reinterpret_cast<const char*>(attribute->name),
                                  value ? reinterpret_cast<const char*>(value) : "");
            // The string is a copy owned by this loop, so it is released once per attribute.
            xmlFree(value);
        }
        EnterCopy(child->children, filter);
    }
}

} // namespace

TEST(AuthoredRuleFile, IsPackedFromItsSourceIntoTheBuiltInFolder)
{
    const OsString folder = GetBuiltInRulesFolder();
    EXPECT_TRUE(folder.ends_with(L"Resources/Rules/"));
    FILE* file = std::fopen(OsToUtf8(folder + L"current.ruleset").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The header takes 11 bytes: the ten characters of the mark and a zero byte after them. The
    // expected string is built with the length 11 so that the zero ending the literal is compared
    // too.
    char header[11] = {};
    ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
    EXPECT_EQ(std::string(header, sizeof header), std::string("QRUL ROT13", 11));
    std::string text;
    // Inflating goes on from the current position of the file, so the header has to be read first.
    // The function returns 0 on success and leaves closing the file to the caller.
    EXPECT_EQ(InflateRuleFile(file, text), 0);
    std::fclose(file);
    // Binary mode keeps the line ends as they are, so that the comparison below holds byte for
    // byte.
    std::ifstream in(kSource, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration; the empty
    // braces make the end-of-stream iterator.
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, source);
}

// Uses the plain fixture, since AuthoredRuleSetTest would have loaded the shipped set before the
// second file could be written beside it.
TEST_F(RuleSetFixture, TheShippedFileAndAPlainFileLoadTogether)
{
    // Without options copy_file throws if the target exists, so the rule folder must not hold a
    // main file yet.
    std::filesystem::copy_file(OsToUtf8(GetBuiltInRulesFolder() + L"current.ruleset"),
                               m_rulesDir / "current.ruleset");
    // The site file defines a category but not its class: USE comes from the shipped file. Its
    // root is the rules element, which a plain file needs for its categories to be found.
    WriteBytes("site.rules.xml",
               "<rules><category categoryid='SiteHouseStyle' classid='USE' state='0'>"
               "<name>House style</name></category>"
               "<rule ruleid='SiteNoInlineStyle'><usedby category='SiteHouseStyle'/>"
               "<desc>Inline style</desc><predicate>//*[@style]</predicate></rule></rules>");
    g_theRuleSet.Init();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_NE(g_theRuleSet.FindRule("AccImgAlt"), nullptr);
    ASSERT_NE(g_theRuleSet.FindRule("SiteNoInlineStyle"), nullptr);
    // The state 0 means switched on, here taken from the category SiteHouseStyle.
    EXPECT_EQ(g_theRuleSet.FindRule("SiteNoInlineStyle")->GetEffectiveState(), 0);
    EXPECT_NE(g_theRuleSet.FindCategory("USE", "SiteHouseStyle"), nullptr);
    // The site file added its category to the class and did not replace those already there.
    EXPECT_NE(g_theRuleSet.FindCategory("USE", "UseGeneral"), nullptr);
}

TEST_F(AuthoredRuleSetTest, HoldsTheClassesCategoriesPresetsAndRulesTheProgramNames)
{
    EXPECT_FALSE(g_theRuleSet.GetVersion().empty());
    // EXPECT with the id in the message, instead of ASSERT, lets one run list every id that is
    // absent.
    for (const char* classId : {"ERR", "ACC", "BUG", "LEG", "SEO", "W3C", "USE"})
        EXPECT_NE(g_theRuleSet.FindClass(classId), nullptr) << classId;
    for (const char* categoryId :
         {"AccWcag1",           "AccWcag2",      "AccWcag2.1",   "AccWcag2.2",      "AccSection508",
          "AccSection508-2017", "AccMatterhorn", "BugMicrosoft", "BugEdge",         "BugChrome",
          "BugMozilla",         "BugSafari",     "BugOpera",     "BugSafariMobile", "BugAndroidMobile",
          "BugBlackBerry",      "SeoGoogle",     "SeoYahoo",     "SeoMsn",          "SeoRobotsTxt",
          "SeoOther",           "W3cHtml",       "W3cHtml5",     "W3cDepr"})
        EXPECT_NE(g_theRuleSet.FindCategoryById(categoryId), nullptr) << categoryId;
    for (const char* ruleId :
         {"ErrKeyword", "ErrRequired", "ErrPageWeight", "ErrSpellingError", "ErrCrawlBlockedByRobotsMeta",
          "ErrCrawlExpectedHtml", "ErrCrawlBlockedByLogOut", "SeoBrokenCanonical", "SeoWrongCanonical",
          "W3cHtmlError", "W3cHtml-BaseRule", "W3cHtmlBadDocType"})
        EXPECT_NE(g_theRuleSet.FindRule(ruleId), nullptr) << ruleId;
    const CPresetGroup* group = g_theRuleSet.FindPresetGroup("PresetsAccCompat");
    ASSERT_NE(group, nullptr);
    EXPECT_GE(group->m_presets.size(), 2u);
    // The preset that the group names as current has to exist itself; a misspelt currentpreset in
    // the source would fail here.
    EXPECT_NE(g_theRuleSet.FindPreset(group->m_currentPreset), nullptr);
    // Browser categories offer a version range of their own.
    const CRuleCategory* safari = g_theRuleSet.FindCategoryById("BugSafari");
    // The comparison is strict, so two equal versions do not pass as a range.
    EXPECT_LT(safari->m_earliestCommonVersion, safari->m_latestVersion);
}

TEST_F(AuthoredRuleSetTest, EveryRuleIsExplainedAndEveryExpressionCompiles)
{
    // Counts the rules with the effective state 0, those that are on when no choices are stored.
    size_t onByDefault = 0;
    for (const auto& [id, rule] : g_theRuleSet.GetRules())
    {
        EXPECT_FALSE(rule->m_description.empty()) << id;
        EXPECT_FALSE(rule->m_help.empty()) << id;
        EXPECT_FALSE(rule->GetCategoryRefs().empty()) << id;
        // Rules of the parser type are held to the texts and categories above only; the checks of
        // predicate and detail are for the other types.
        if (rule->m_type != kRuleTypeParser)
        {
            // The predicate is kept as a wide string, while libxml2 takes UTF-8.
            EXPECT_TRUE(Compiles(OsToUtf8(rule->m_predicate))) << id;
            // At most one placeholder, and only %s: details are filled by FormatMessage.
            const size_t first = rule->m_detail.find('%');
            // In "Found %s" the first percent sign is at 6, the two characters there are "%s" and
            // no other sign follows, so it passes. A lone "%" at the end fails the first check,
            // and "%s of %s" fails the second.
            if (first != std::string::npos)
            {
                EXPECT_EQ(rule->m_detail.substr(first, 2), "%s") << id;
                EXPECT_EQ(rule->m_detail.find('%', first + 1), std::string::npos) << id;
            }
        }
        if (rule->GetEffectiveState() == 0)
            ++onByDefault;
    }
    // These are lower bounds, so adding rules does not disturb the test, yet a set that came out
    // nearly empty cannot pass just because the loop had little to look at.
    EXPECT_GT(g_theRuleSet.GetRules().size(), 40u);
    EXPECT_GT(onByDefault, 30u);
    for (const auto& link : g_theRuleSet.GetParseLinks())
    {
        // Link rules hold their expressions in UTF-8 already, unlike the statistics rules below,
        // whose wide strings are converted.
        EXPECT_TRUE(Compiles(link->m_nodePath)) << link->m_ruleId;
        EXPECT_TRUE(Compiles(link->m_valueExpr)) << link->m_ruleId;
        for (const auto& [name, expression] : link->m_contexts)
            EXPECT_TRUE(Compiles(expression)) << link->m_ruleId << " " << name;
    }
    for (const auto& stats : g_theRuleSet.GetStatsRules())
    {
        EXPECT_TRUE(Compiles(OsToUtf8(stats->m_nodePath))) << stats->m_ruleId;
        EXPECT_TRUE(Compiles(OsToUtf8(stats->m_valueExpr))) << stats->m_ruleId;
    }
}

TEST_F(AuthoredRuleSetTest, LinkParsingRulesFindTheLinksOfAPage)
{
    // An annotated copy as page checking writes it: lower-case names, the
    // page's own attributes, the checker's qvx- attributes.
    CXmlDoc copy;
    // Besides links to be found, the page holds elements that must give nothing: an anchor without
    // href, an area with nohref, a preconnect link, a script with inline data and a form sent by
    // post.
    copy.LoadXML(
        "<doc qvx-http-status='200'><html lang='en'><head>"
        "<title>T</title>"
        "<link rel='stylesheet' href='/site.css'/>"
        "<link rel='alternate stylesheet' href='/print.css'/>"
        "<link rel='canonical' href='https://example.com/'/>"
        "<link rel='icon' href='/favicon.ico'/>"
        "<link rel='next' href='/page2'/>"
        "<link rel='preconnect' href='https://cdn.example.com'/>"
        "<script src='/app.js'></script><script type='application/ld+json'>{}</script>"
        "</head><body>"
        "<a href='/about'>About</a><a name='top'>no link</a>"
        "<map><area href='/north' alt='North'/><area nohref='nohref' alt='none'/></map>"
        "<img src='/logo.png' alt='Logo'/><img src='/map.png' ismap='ismap'/>"
        "<img srcset='/small.jpg 480w, /large.jpg 1080w'/>"
        "<iframe src='/frame'></iframe><iframe srcdoc='&lt;p&gt;x&lt;/p&gt;' src='/ignored'></iframe>"
        "<frameset><frame src='/left'/></frameset>"
        "<form action='/search' method='get'><input type='image' src='/go.png' alt='Go'/></form>"
        "<form action='/login' method='post'></form>"
        "<video src='/clip.mp4' poster='/poster.jpg'><track src='/subs.vtt'/></video>"
        "<object data='/doc.pdf'></object>"
        "</body></html></doc>");
    CPageFilter filter;
    EnterCopy(xmlDocGetRootElement(copy.GetDoc()), filter);

    // A multiset keeps duplicates, so a link reported by two rules shows up as one entry too many.
    // Its sorting by type and then address makes the order of the rules irrelevant.
    std::multiset<std::pair<int, std::string>> found;
    for (const auto& link : g_theRuleSet.GetParseLinks())
    {
        const CXmlNodeList nodes = copy.SelectNodes(Utf8ToOs(link->m_nodePath));
        // Only a rule that selected nodes says anything about the filter, and a first key of zero
        // means there is no filter to test.
        if (nodes.GetCount() > 0 && link->m_filterKeys[0] != 0)
        {
            // The page filter must let the rule run on a page that has its elements.
            EXPECT_TRUE(filter.MayMatch(link->m_filterKeys)) << link->m_ruleId;
        }
        // The value expression is evaluated from each selected node, so "@href" reads the
        // attribute of that node.
        for (int i = 0; i < nodes.GetCount(); ++i)
            found.emplace(link->m_linkType, nodes.GetItem(i).EvalString(Utf8ToOs(link->m_valueExpr)));
    }
    // Some entries hang on a choice between rules. From the srcset only its first candidate,
    // /small.jpg, is taken. The image with ismap is listed as type 4 and not also as type 3. The
    // iframe with srcdoc gives its unescaped markup as type 17, and its src, /ignored, is absent.
    const std::multiset<std::pair<int, std::string>> expected = {
        {1, "/about"},
        {1, "/north"},
        {2, "/frame"},
        {2, "/left"},
        {3, "/logo.png"},
        {3, "/small.jpg"},
        {3, "/go.png"},
        {3, "/poster.jpg"},
        {3, "/favicon.ico"},
        {4, "/map.png"},
        {10, "/page2"},
        {11, "/app.js"},
        {11, "/clip.mp4"},
        {11, "/subs.vtt"},
        {11, "/doc.pdf"},
        {13, "/search"},
        {14, "https://example.com/"},
        {16, "/site.css"},
        {16, "/print.css"},
        {17, "<p>x</p>"},
    };
    EXPECT_EQ(found, expected);
}

// A predicate rule's filter keys may let it run needlessly, never skip a page
// it selects something on: on each annotated copy below, every rule whose
// predicate selects a node is let through by the copy's page filter.
TEST_F(AuthoredRuleSetTest, PredicateFiltersAdmitEveryPageTheirPredicatesSelect)
{
    // Each array element is one copy, made of adjacent string literals, so the comma between
    // copies matters: without it two documents would run together. The presentational attributes
    // are spread over several small copies because in a large one an unrelated name could let a
    // rule through and hide a key that its filter lacks. The qvx- attributes are written out by
    // hand, as no checker runs here.
    const char* const copies[] = {
        // Presentational attributes, each on its own.
        "<doc><html><body text='#000000'><p>Text</p></body></html></doc>",
        "<doc><html><body link='#0000ff' vlink='#800080' alink='#ff0000'><p>Text</p></body></html></doc>",
        "<doc><html><body background='tile.png'><table bgcolor='#ffffff'><tr bgcolor='#eeeeee'>"
        "<th bgcolor='#dddddd'>H</th><td bgcolor='#cccccc'>D</td></tr></table></body></html></doc>",
        "<doc><html><body><div align='center'><h1 align='left'>T</h1><h2 align='left'>S</h2>"
        "<h3 align='left'>U</h3><p align='right'>Text <img src='a.png' alt='A' align='left'/></p>"
        "</div></body></html></doc>",
        // Media alone loaded over http on a page served over https.
        "<doc qvx-fullurl='https://example.com/'><html><body><video src='http://example.com/a.mp4'></video>"
        "<audio><source src='http://example.com/a.ogg'/></audio></body></html></doc>",
        // Head matter, frames, objects and obsolete elements.
        "<doc qvx-fullurl='https://example.com/' qvx-hostname='example.com'><html lang='xx-invalid'><head>"
        "<title>Short</title><title>Second</title>"
        "<meta http-equiv='refresh' content='5; url=/next'/><meta http-equiv='X-UA-Compatible' "
        "content='IE=8'/>"
        "<meta name='viewport' content='width=device-width, user-scalable=no'/>"
        "<link rel='canonical' href=''/><link rel='canonical' href='/a'/>"
        "<link rel='stylesheet' href='https://fonts.other.com/css'/>"
        "<script src='https://cdn.other.com/x.js'></script></head>"
        "<body><h1>One</h1><h1>Two</h1><link rel='canonical' href='/b'/>"
        "<iframe src='https://other.com/f' qvx-acc-name=''></iframe><iframe tabindex='-1' "
        "srcdoc='&lt;a href=x&gt;x&lt;/a&gt;'></iframe>"
        "<object data='movie.swf'></object><object data='a.png' type='image/png'></object>"
        "<embed src='a.swf' type='application/x-shockwave-flash'/><applet code='A'></applet>"
        "<font>f</font><center>c</center><marquee>m</marquee><frameset><frame src='f.html'/></frameset>"
        "<dialog>d</dialog><details><summary></summary>x</details>"
        "<svg qvx-acc-role='graphics-document' qvx-acc-name=''><rect/></svg>"
        "<img src='x.png' loading='lazy' qvx-acc-role='img' qvx-acc-name=''/>"
        "<map><area href='/n'/></map>"
        "<p lang='zz-bad'>Text</p><div aria-hidden='true'><a href='/h'>Hidden</a></div>"
        "<div role='bogus' aria-bogus='1' aria-hidden='maybe'>r</div><div role='checkbox'>c</div>"
        "<div role='menuitem' qvx-acc-role='menuitem' qvx-acc-name=''></div>"
        "<div role='button' qvx-acc-role='button' qvx-acc-name=''><a href='/in'>in</a></div>"
        "<a href='http://other.com/' target='_blank'>Out</a>"
        "<form action='http://example.com/post'><input type='email' title='Mail'/>"
        "<input type='text' autocomplete='bogus' style='background: red'/><select></select>"
        "<input type='image' src='go.png' qvx-acc-role='button' qvx-acc-name=''/></form>"
        "<table><tr><th id='h'>H</th></tr><tr><td headers='missing'>D</td></tr></table>"
        "</body></html></doc>",
        // What the checker annotates (text spacing, orientation, duplicate
        // ids, spelling, broken anchors, link names) and long head texts.
        "<doc><html><head><title>A title far longer than any search engine shows in its results page</title>"
        "<meta http-equiv='refresh' content='90000'/><meta name='description' content='One'/>"
        "<meta name='description' content='A description longer than any search engine shows: it goes on and "
        "on about the page, what it holds, who wrote it, when it last changed, and why anyone would want to "
        "read it at all, today or on any other day of the year.'/>"
        "<style>@media (orientation: portrait) { main { transform: rotate(90deg) } }</style></head>"
        "<body><main qvx-orientation-lock='1'><p style='letter-spacing: 1px !important; word-spacing: 1px "
        "!important; line-height: 1 !important' qvx-text-spacing='letter-spacing word-spacing line-height'>"
        "Text</p><p id='a'>x</p><p id='a' qvx-duplicate-id='a'>y</p>"
        "<img src='d.png' alt='' aria-label='Decor'/><a href='/r' qvx-acc-name='Read more'>Read more</a>"
        "</main><qvx-spelling-error>wrod</qvx-spelling-error>"
        "<qvx-linksin><qvx-link broken-anchor='x'/></qvx-linksin></body></html></doc>",
        // Links, headings, tables and forms as a checked page has them.
        "<doc qvx-http-status='200'><html lang='en'><head><title>T</title>"
        "<meta name='description' content='d'/><meta name='robots' content='noindex, nofollow'/></head>"
        "<body><h1 qvx-acc-role='heading' qvx-acc-name=''></h1><h4>Skipped</h4>"
        "<a href='/x' qvx-acc-role='link' qvx-acc-name=''></a><a href='/more' qvx-acc-role='link' "
        "qvx-acc-name='Click here'>Click here</a><a href='file:///c:/x.html'>Local</a>"
        "<a href='javascript:void(0)'>Script</a><a href=''>Empty</a>"
        "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>"
        "<form><input type='text' id='dup'/><input type='date' id='dup'/></form>"
        "</body></html></doc>",
    };
    // Counts pairs of rule and copy, not rules: a rule that selects something on three copies adds
    // three.
    size_t selecting = 0;
    for (const char* text : copies)
    {
        CXmlDoc copy;
        copy.LoadXML(text);
        // A copy that did not parse would select nothing and slip through the loop below without a
        // single check.
        ASSERT_NE(copy.GetDoc(), nullptr) << text;
        // The filter gathers names as they are entered, so each copy needs its own; names left
        // from the copy before could admit a rule wrongly.
        CPageFilter filter;
        EnterCopy(xmlDocGetRootElement(copy.GetDoc()), filter);
        for (const auto& [id, rule] : g_theRuleSet.GetRules())
        {
            // Without a predicate or a first filter key there is nothing that could be skipped by
            // mistake.
            if (rule->m_type == kRuleTypeParser || rule->m_predicate.empty() || rule->m_filterKeys[0] == 0)
                continue;
            // The promise runs one way only. A rule that selects nothing on this copy may be
            // admitted or not.
            if (copy.SelectNodes(rule->m_predicate).GetCount() == 0)
                continue;
            ++selecting;
            EXPECT_TRUE(filter.MayMatch(rule->m_filterKeys)) << id << " on " << text;
        }
    }
    // The copies exercise the filters of many rules, not of none.
    EXPECT_GT(selecting, 70u);
}
