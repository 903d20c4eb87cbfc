// The HTML validator's element events build the page's part of the copy:
// element class codes, normalised attribute values, the document type,
// character data with its line breaks, comments, processing instructions,
// the first title and the last meta refresh; and the rule application on
// the copy: link rules, predicates and unescaped addresses.
#include "CheckedPageFixture.h"
#include "Checking/AccessibleNames.h"
#include "Checking/AttributeValues.h"
#include "Checking/CheckingTestSupport.h"
#include "Checking/HtmlElementClass.h"
#include "Checking/HtmlValidator.h"
#include "Checking/PageIssues.h"
#include "Checking/SpellChecker.h"
#include "Checking/Validator.h"
#include "Checking/XPathBudget.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "FrontEnds/HtmlCompiler.h"
#include "Settings/ParseLinkRule.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleTestSupport.h"
#include "ValidatorTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Runs small pages through CValidator and checks the XML copy it builds, and the issues and links
// it leaves on the page. The first tests call helpers directly: element codes, attribute values,
// the XPath budget and accessible names. The fixture tests then make a page, call CheckPage,
// ParsePage or OpenCopy, and query GetDocument() with XPath. The preferences in g_thePrefs are
// shared by the whole process, so a test that changes one keeps the old value and puts it back at
// its end.
TEST(HtmlElementClass, CodesFollowTheTableInOrder)
{
    const struct
    {
        const char* name;
        uint32_t code;
    } cases[] = {
        {"nav", 0x200},    {"header", 0x201},     {"span", 0x301}, {"svgrect", 0x301}, {"H1", 0x301},
        {"legend", 0x701}, {"th", 0x601},         {"td", 0x201},   {"", 0x301},        {"html", 0xE01},
        {"title", 0x901},  {"img", 0x801},        {"a", 0x401},    {"h6", 0x501},      {"script", 0},
        {"iframe", 0},     {"figcaption", 0x201},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ClassifyHtmlElement(test.name), test.code) << test.name;
}

TEST(AttributeValues, CaseAndClassSpacing)
{
    // A class value of two names keeps its inner and outer blanks, with the tab and the line break
    // turned into spaces, while a single name is trimmed and a blank value becomes empty.
    // Lower-casing depends on the element as well as the attribute: type is lowered on input but
    // not on a, and title keeps its case.
    const struct
    {
        const char* element;
        const char* attribute;
        const wchar_t* value;
        const wchar_t* expected;
    } cases[] = {
        {"div", "class", L"\ta  b\n", L" a  b "},
        {"div", "class", L" a ", L"a"},
        {"div", "class", L" \t ", L""},
        {"input", "type", L"TEXT", L"text"},
        {"a", "type", L"TEXT", L"TEXT"},
        {"meta", "name", L"Description", L"description"},
        {"p", "align", L"Left", L"left"},
        {"p", "title", L"Left", L"Left"},
        {"div", "role", L"Navigation", L"navigation"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(NormaliseAttributeValue(test.element, test.attribute, test.value), test.expected)
            << test.element << " " << test.attribute;
}

TEST(AttributeValues, LabelTextComparisonForm)
{
    // Spaces and the line break go and letters are lowered, but a tab stays, as the next check
    // shows. Two labels that differ only in case or spaces therefore compare equal.
    EXPECT_EQ(NormaliseLabelText(L" Two Words Here\n"), L"twowordshere");
    EXPECT_EQ(NormaliseLabelText(L"a\tb"), L"a\tb");
}

TEST(XPathBudget, StopsAnExpressionPastItsStepsAndThenLiftsTheLimit)
{
    std::string xml = "<r>";
    for (int i = 0; i < 300; ++i)
        xml += "<a id='x'/>";
    CXmlDoc doc;
    doc.LoadXML(xml + "</r>");
    // Collecting the ids in front of each link visits 0 + 1 + ... + 299 = 44,850 links, well past
    // the budget of 10,000 steps.
    const wchar_t* quadratic = L"//a[@id = preceding::a/@id]";
    {
        // The limit lasts as long as this object, so the block around it decides where the
        // document may be queried freely again.
        const CXPathBudget budget(doc, 10000);
        // A stopped expression gives an empty list, not the part found so far. The count alone
        // cannot tell that from a query without matches, so a caller has to ask Exhausted().
        EXPECT_EQ(doc.SelectNodes(quadratic).GetCount(), 0);
        EXPECT_TRUE(budget.Exhausted());
    }
    // The same document and query now run to the end. The first link has no other in front of it,
    // so 299 of the 300 match.
    EXPECT_EQ(doc.SelectNodes(quadratic).GetCount(), 299);
}

TEST(AccessibleNames, ADeepTreeAndLabelLoopsEnd)
{
    // The link a and the paragraph b name each other through aria-labelledby, which makes a loop.
    // The button points into that loop from outside, and the link to y gets the deep tree.
    CXmlDoc doc;
    doc.LoadXML("<doc><a href='x' id='a' aria-labelledby='b'>A</a><p id='b' aria-labelledby='a'>B</p>"
                "<a href='y'/><button aria-labelledby='b'/></doc>");
    // Far deeper than any copy: a text at the bottom of 5,000 elements.
    xmlNodePtr node = doc.SelectSingleNode(L"//a[@href='y']").GetNode();
    // Each new element becomes the parent of the next, so the text ends up 5,000 levels below the
    // link. A walk that called itself once per level without a bound could run out of stack here.
    for (int i = 0; i < 5000; ++i)
        node = xmlNewChild(node, nullptr, reinterpret_cast<const xmlChar*>("b"), nullptr);
    xmlNodeAddContent(node, reinterpret_cast<const xmlChar*>("deep"));
    AnnotateAccessibleNames(xmlDocGetRootElement(doc.GetDoc()));
    // The reference to b is followed once, and b's own reference back to a is not, so the name is
    // b's text and not "A". The button gets the same answer.
    EXPECT_EQ(doc.SelectSingleNode(L"//a[@href='x']/@qvx-acc-name").GetText(), "B");
    EXPECT_EQ(doc.SelectSingleNode(L"//button/@qvx-acc-name").GetText(), "B");
    EXPECT_EQ(doc.SelectSingleNode(L"//a[@href='y']/@qvx-acc-role").GetText(), "link");
    // The link keeps its role, but the text at the bottom lies beyond the depth the name is
    // gathered from, so the name is empty.
    EXPECT_EQ(doc.SelectSingleNode(L"//a[@href='y']/@qvx-acc-name").GetText(), "");
}

// The page's issue of the rule, or null.
const CIssue* FindPageIssue(const CPage& page, const char* ruleId)
{
    // An issue can be without a rule, so the rule is tested before its id is read. The first match
    // wins, and the pointer returned leads into the page's own list: it holds only while the page
    // lives and its issues are left alone.
    for (const CIssue& issue : page.m_issues)
        if (GetIssueRule(issue) && GetIssueRule(issue)->m_id == ruleId)
            return &issue;
    return nullptr;
}

class HtmlElementEvents : public RuleCheckedPageFixture
{
protected:
    // GetXml fills a string handed to it; returning that string lets the golden comparison take
    // the whole copy as one value.
    static utfstring CopyXml(const CValidator& validator)
    {
        utfstring xml;
        validator.GetDocument().GetXml(xml);
        return xml;
    }
};

// The checks on this page lean on its details: two refresh metas that both have content, one
// comment declaration in two parts, names and values in mixed case, a class value with outer and
// double spaces, and an id whose capital letter has to survive.
constexpr const char* kEventsPage =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
    "<HTML lang=\"en\">\n"
    "<HEAD><TITLE>First title</TITLE>\n"
    "<META NAME=\"Description\" CONTENT=\"A page\">\n"
    "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"5\">\n"
    "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"10; url=b.html\">\n"
    "</HEAD>\n"
    "<BODY>\n"
    "<!-- one -- -- two -->\n"
    "<DIV CLASS=\" a  b \" ALIGN=\"Left\" ID=\"Top\">Some\n"
    "text</DIV>\n"
    "<P><INPUT TYPE=\"TEXT\" NAME=\"q\"> <A HREF=\"other.html\" TYPE=\"TEXT\">Other</A></P>\n"
    "<?php echo 1 ?>\n"
    "</BODY>\n"
    "</HTML>\n";

TEST_F(HtmlElementEvents, FixturePageGivesTheGoldenCopy)
{
    CPage* page = MarkupPage("/events.html", kEventsPage);
    CValidator validator;
    // What the HTML front end recorded while it scanned the page.
    validator.GetAnchorIndex()[L"top"] = L"Top";
    // The anchor index has to be filled before this call, since the id in the copy is taken from
    // it: the key is the lower-case id and the value is the page's own spelling.
    validator.CheckPage(page);
    CXmlNode root = validator.GetDocument().SelectSingleNode(L"/doc");
    // The rules' findings and the catalog's path are not the events' own.
    root.RemoveNodes(L"qvx-linksin | qvx-linksout | qvx-issue | qvx-doctype/@gensysid");
    // The comparison comes after the removal above, because the removed nodes change with the
    // rules and with the place of the catalog, which would make the golden copy differ for reasons
    // outside this test.
    ExpectGolden("element-events", CopyXml(validator));

    const CXmlDoc& copy = validator.GetDocument();
    // Two class names keep the spaces around and between them, whereas align and the type of input
    // come out in lower case and the type of the link stays as written.
    EXPECT_EQ(copy.SelectSingleNode(L"//div/@class").GetText(), " a  b ");
    EXPECT_EQ(copy.SelectSingleNode(L"//div/@align").GetText(), "left");
    EXPECT_EQ(copy.SelectSingleNode(L"//input/@type").GetText(), "text");
    EXPECT_EQ(copy.SelectSingleNode(L"//a/@type").GetText(), "TEXT");
    EXPECT_EQ(copy.SelectSingleNode(L"//meta[1]/@name").GetText(), "description");
    // Both refresh metas have content, so the later one replaces the "5" of the first.
    EXPECT_EQ(copy.SelectSingleNode(L"/doc/@qvx-meta-refresh").GetText(), "10; url=b.html");
    // In SGML one declaration may hold several comments. Here they are " one " and " two ", and
    // the copy joins them without the dashes, which leaves two spaces in the middle.
    EXPECT_EQ(copy.SelectSingleNode(L"//comment()").GetText(), " one  two ");
    EXPECT_EQ(copy.SelectSingleNode(L"/doc/qvx-doctype/@publicid").GetText(),
              "-//W3C//DTD HTML 4.01 Transitional//EN");
    // The page's own form of an id (as the front end recorded it) wins.
    EXPECT_EQ(copy.SelectSingleNode(L"//div/@id").GetText(), "Top");
    EXPECT_EQ(page->Title(), "First title");
    // The anchor and the link rules made the link: the anchor's copy ignored.
    size_t followed = 0;
    // The page ends up with two links to the same address, and only the ignored flag tells them
    // apart. The conditional below picks which of the two counters goes up, so a third link or a
    // wrong flag would show in one of them.
    size_t ignored = 0;
    for (const CLink* link : page->m_linksOut)
        if (link->Url() == "http://example.test/other.html")
            (link->HasFlag(CLink::flagIgnored) ? ignored : followed) += 1;
    EXPECT_EQ(followed, 1u);
    EXPECT_EQ(ignored, 1u);
}

TEST_F(HtmlElementEvents, CharacterDataKeepsItsLines)
{
    CPage* page = MarkupPage("/lines.html", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                                            "<html><head><title>t</title></head><body><p>\n"
                                            "\n"
                                            "x</p></body></html>\n");
    CValidator validator;
    validator.CheckPage(page);
    // Both line breaks before the x are kept, even the one right after the start tag, and each is
    // written as a carriage return and a line feed although the file has line feeds only.
    EXPECT_EQ(validator.GetDocument().SelectSingleNode(L"//p").GetText(), "\r\n\r\nx");
}

TEST_F(HtmlElementEvents, AnHtml5PageKeepsBareAttributesAndClosesVoidElements)
{
    // Without a document type definition the parser drops attributes given
    // by name alone and lets void elements run on to their parent's end.
    CPage* page = MarkupPage("/html5.html", "<!DOCTYPE html>\n"
                                            "<html lang=\"en\"><head><title>t</title></head><body>\n"
                                            "<p><input type=\"text\" disabled id=\"a\"/>after input</p>\n"
                                            "<div hidden role>x<img src=\"i.png\" alt=\"\">y<br>z</div>\n"
                                            "<a href=\"l.html\"><img src=\"j.png\" alt=\"\" />Link text</a>\n"
                                            "<p 9x>q</p>\n"
                                            "</body></html>\n");
    CValidator validator;
    validator.CheckPage(page);
    const CXmlDoc& copy = validator.GetDocument();
    // Comparing with the empty string also proves that the attribute is there: in XPath a missing
    // attribute is equal to nothing, so it would give a count of 0.
    EXPECT_EQ(copy.SelectNodes(L"//input[@disabled='']").GetCount(), 1);
    EXPECT_EQ(copy.SelectSingleNode(L"//input/@id").GetText(), "a");
    EXPECT_EQ(copy.SelectNodes(L"//div[@hidden=''][@role='']").GetCount(), 1);
    // Void elements hold nothing; what follows them is their parent's.
    EXPECT_EQ(copy.SelectNodes(L"//input/node() | //img/node() | //br/node()").GetCount(), 0);
    // The text follows the input in the page, so finding it in the paragraph while the input holds
    // no nodes shows that the input was closed at its own tag.
    EXPECT_EQ(copy.SelectSingleNode(L"//p[1]").GetText(), "after input");
    // The three letters are separate text nodes of the div with an image and a line break between
    // them. Had either element stayed open, the check for nodes inside void elements would fail.
    EXPECT_EQ(copy.SelectSingleNode(L"//div").GetText(), "xyz");
    // The ">" of "/>" is not text, and the link is named by its text.
    EXPECT_EQ(copy.SelectSingleNode(L"//a").GetText(), "Link text");
    EXPECT_EQ(copy.SelectSingleNode(L"//a/@qvx-acc-name").GetText(), "Link text");
    // A bare token that makes no attribute name is left out.
    EXPECT_EQ(copy.SelectNodes(L"//p[2]/@*[not(starts-with(name(), 'qvx-'))]").GetCount(), 0);
    // The token 9x cannot be a name because it begins with a digit. Only the attribute is lost:
    // the paragraph and its text remain. The check before this one skips qvx- names, as the
    // validator adds those itself.
    EXPECT_EQ(copy.SelectSingleNode(L"//p[2]").GetText(), "q");
}

TEST_F(HtmlElementEvents, PredicatesGiveIssuesAtTheirNodes)
{
    CPage* page = MarkupPage("/img.html", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                                          "<html><head><title>t</title></head><body>\n"
                                          "<p><img src=\"a.png\"></p>\n"
                                          "<p>  <img src=\"b.png\" alt=\"b\"></p>\n"
                                          "<p><img src=\"c.png\"></p>\n"
                                          "</body></html>\n");
    CValidator validator;
    validator.CheckPage(page);
    const CIssue* found = FindPageIssue(*page, "AccImgAlt");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetLocations(),
              (std::vector<uint64_t>{MakeLocationId(3, 4, 0), MakeLocationId(5, 4, 0)}));
    // The page has a language and a title: those rules find nothing.
    for (const CIssue& issue : page->m_issues)
        EXPECT_NE(GetIssueRule(issue) ? GetIssueRule(issue)->m_id : "", "AccPageTitle");
}

TEST_F(HtmlElementEvents, ARuleGivesTheTextsOfItsMessagesThatHold)
{
    CRule* rule = g_theRuleSet.FindRule("AccImgAlt");
    ASSERT_NE(rule, nullptr);
    // description, help, detail, test
    const CRuleMessage messages[] = {
        {"", "<p>Impact on users:</p><ul></ul>", "", L"/doc"},
        {"First image", "", "An image without alt: a.png", L"//img[@src='a.png']"},
        {"Video", "", "A video", L"//video"},
        {"Many images", "", "", L"count(//img) > 2"},
        {"Broken test", "", "Never", L"//img[@src="},
        {"Few images", "", "", L"count(//img) < 2"},
    };
    // The messages have to be on the rule before CheckPage, because the texts of an issue are
    // settled while the page is checked.
    for (const CRuleMessage& message : messages)
        rule->AddMessage(message);
    CPage* page =
        MarkupPage("/messages.html", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                                     "<html><head><title>t</title></head><body>\n"
                                     "<p><img src=\"a.png\"> <img src=\"b.png\"> <img src=\"c.png\"></p>\n"
                                     "</body></html>\n");
    CValidator validator;
    validator.CheckPage(page);
    const CIssue* found = FindPageIssue(*page, "AccImgAlt");
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(found->GetLocations().empty());
    // A message gives its detail, or its description when the detail is empty. The first message
    // holds but has neither, so it adds nothing. The second gives its detail and the fourth, with
    // 3 images against a limit of 2, its description. There is no video, 3 is not below 2, and the
    // test that is not valid XPath counts as not holding.
    EXPECT_EQ(found->m_texts, (std::vector<utfstring>{"An image without alt: a.png", "Many images"}));
}

TEST_F(HtmlElementEvents, AddLinkDropsAnUnescapedAddress)
{
    CPage* page = MarkupPage("/add.html", "");
    CValidator validator;
    // AddLink needs an open copy but no parsed markup, so the page's file can stay empty and the
    // links below come from the calls alone.
    ASSERT_TRUE(validator.OpenCopy(page, ValidatorPass::None));
    // The first address has a second equals sign with no ampersand before it, and null comes back.
    // The same address with the ampersand gives a link, so it is the missing separator that
    // decides. An empty address gives null too.
    EXPECT_EQ(validator.AddLink("list.html?a=1b=2", CLink::typeLink, 1, false, 0, ""), nullptr);
    EXPECT_NE(validator.AddLink("list.html?a=1&b=2", CLink::typeLink, 1, false, 0, ""), nullptr);
    EXPECT_EQ(validator.AddLink("", CLink::typeLink, 1, false, 0, ""), nullptr);
    // Links are not taken from script trees while scripts are not parsed.
    validator.SetType("jscript");
    const int64_t saved = g_thePrefs.m_useJavaScript.m_value;
    // The checks up to the restoring line use EXPECT and not ASSERT: a failed EXPECT lets the test
    // go on, so the preference is put back either way.
    g_thePrefs.m_useJavaScript.m_value = 0;
    EXPECT_EQ(validator.AddLink("script.html", CLink::typeLink, 1, false, 0, ""), nullptr);
    g_thePrefs.m_useJavaScript.m_value = saved;
}

TEST_F(HtmlElementEvents, ALinkRuleWhoseKeysThePageLacksFindsNothing)
{
    CPage* page = MarkupPage("/keys.html", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                                           "<html><head><title>t</title></head><body>\n"
                                           "<p><a href=\"kept.html\">k</a></p></body></html>\n");
    CValidator validator;
    validator.CheckPage(page);
    // The type is compared as well as the address, since the page's own anchor can already have
    // given a link to kept.html during CheckPage. Only a link of type frame can come from the rule
    // made below.
    const auto linked = [page](const char* address)
    {
        for (const CLink* link : page->m_linksOut)
            if (link->Url() == address && link->m_type == CLink::typeFrame)
                return true;
        return false;
    };
    CParseLinkRule rule;
    rule.m_linkType = CLink::typeFrame;
    rule.m_nodePath = "//a[@href]";
    rule.m_valueExpr = "@href";
    // Keys of an element the page does not hold: the expression never runs.
    CRule::ParseFilterKeys(L"iframe", rule.m_filterKeys);
    // The path and the value of this rule do fit the page's link, so it is the key for iframe
    // alone that keeps the rule from adding anything.
    validator.ApplyLinkRule(rule);
    EXPECT_FALSE(linked("http://example.test/kept.html"));
    CRule::ParseFilterKeys(L"a", rule.m_filterKeys);
    // Nothing but the keys has changed, and the page does hold an a element, so the same rule now
    // adds its link.
    validator.ApplyLinkRule(rule);
    EXPECT_TRUE(linked("http://example.test/kept.html"));
}

TEST_F(HtmlElementEvents, AnElementWithoutPositionTakesItsAncestors)
{
    CPage* page = Page("/pos.html", 404, "text/html");
    CValidator validator;
    ASSERT_TRUE(validator.OpenCopy(page, ValidatorPass::None));
    CFakeTypeValidator fake(validator);
    fake.Play({StartAt(L"p", 7, 3)});
    // An element made outside the parse, with a line but no column.
    const CXmlNode paragraph = validator.GetDocument().SelectSingleNode(L"//p");
    const CXmlNode anchor(
        xmlNewChild(paragraph.GetNode(), nullptr, reinterpret_cast<const xmlChar*>("a"), nullptr));
    CXmlElement::FromNode(anchor).SetAttributeLong(L"qvx-line", 0);
    EXPECT_EQ(validator.GetNodePosition(anchor, false), MakeLocationId(7, 3, 0));
    // A failed page without any position gives line 1, column 1.
    EXPECT_EQ(validator.GetNodePosition(CXmlNode(), false), MakeLocationId(1, 1, 0));
}

TEST_F(HtmlElementEvents, AttributeTextsGetTheirClasses)
{
    CPage* page = MarkupPage("/images.html",
                             "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                             "<html lang=\"en\"><head><title>index.html</title>\n"
                             "<meta name=\"description\" content=\"Photos of https://example.org/garden\">\n"
                             "<meta name=\"keywords\" content=\"photo.jpg\">\n"
                             "</head><body>\n"
                             "<p><img id=\"a\" src=\"a.jpg\" alt=\"photo.jpg\">\n"
                             "<img id=\"b\" src=\"b.jpg\" alt=\"IMG_0042.JPG\" title=\"DSC01234.jpeg\">\n"
                             "<img id=\"c\" src=\"c.jpg\" alt=\"our garden photo.jpg\">\n"
                             "<img id=\"d\" src=\"d.jpg\" alt=\"\">\n"
                             "<a href=\"x.html\" onclick=\"window.open('x.html')\">Roses</a></p>\n"
                             "</body></html>\n");
    CValidator validator;
    validator.CheckPage(page);
    const CXmlDoc& copy = validator.GetDocument();
    // Reads the text of the one node a path selects. The checks for an annotation that must be
    // absent use IsEmpty() on the node, because an empty text would not prove that.
    const auto value = [&copy](const wchar_t* path) { return copy.SelectSingleNode(path).GetText(); };
    // Each class is followed by a space, the last one too, so the expected strings end in a space.
    // A text that is nothing but a file name gets both filename and placeholder.
    EXPECT_EQ(value(L"//img[@id='a']/@qvx-text-classification-alt"), "filename placeholder ");
    EXPECT_EQ(value(L"//img[@id='b']/@qvx-text-classification-alt"), "filename placeholder ");
    EXPECT_EQ(value(L"//img[@id='b']/@qvx-text-classification-title"), "filename placeholder ");
    EXPECT_EQ(value(L"//img[@id='c']/@qvx-text-classification-alt"), "filename word ");
    // An empty alternative text is not classified.
    EXPECT_TRUE(copy.SelectSingleNode(L"//img[@id='d']/@qvx-text-classification-alt").IsEmpty());
    EXPECT_EQ(value(L"//meta[@name='description']/@qvx-text-classification-content"), "url word ");
    // Of the two metas only the description is classified; the keywords hold a file name as well
    // and still get no annotation.
    EXPECT_TRUE(
        copy.SelectSingleNode(L"//meta[@name='keywords']/@qvx-text-classification-content").IsEmpty());
    // The title's class comes from its text and not from an attribute, so this annotation has no
    // attribute name at its end.
    EXPECT_EQ(value(L"//title/@qvx-text-classification"), "filename placeholder ");
    // The event handler reached the script analysis and got no text class.
    EXPECT_FALSE(copy.SelectSingleNode(L"//a/@*[starts-with(name(), 'qvx-act-')]").IsEmpty());
    EXPECT_TRUE(copy.SelectSingleNode(L"//a/@qvx-text-classification-onclick").IsEmpty());
    // The accessible name is classified like an attribute text, although the link gets it from its
    // content, "Roses".
    EXPECT_EQ(value(L"//a/@qvx-text-classification-acc-name"), "word ");
}

TEST_F(HtmlElementEvents, LanguagesRefreshAndDescriptionComeFromTheElementsAttributes)
{
    // English prose that gets a reading ease only while the page is English
    // (the root's or the document element's language; the attribute lang,
    // never xml:lang).
    const std::string prose = "<p>The garden has many beautiful flowers and several interesting trees near "
                              "the old library building.</p>";
    const std::string html = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n";
    const std::string xhtml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 "
        "Transitional//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n";
    // With this prose an English page scores 55 and a page in another language gets 100. A padded
    // en-US, an empty lang, and a lang on the body all leave the page English. A description's
    // text counts towards the score: "click here" lifts it to 70. A refresh meta with missing or
    // empty content does not replace an earlier one, and "refreshing" is no match for refresh.
    const struct
    {
        const char* mimeType;
        std::string markup;
        const char* expected; // refresh | reading ease | description classes,
    } cases[] = {
        {"text/html",
         html + "<HTML LANG=\"DE\"><HEAD><TITLE>t</TITLE></HEAD><BODY>" + prose + "</BODY></HTML>", "|100|"},
        {"text/html",
         html + "<html lang=\" en-US \"><head><title>t</title></head><body>" + prose + "</body></html>",
         "|55|"},
        {"text/html", html + "<html lang=\"\"><head><title>t</title></head><body>" + prose + "</body></html>",
         "|55|"},
        {"text/html",
         html + "<html><head><title>t</title></head><body lang=\"fr\">" + prose + "</body></html>", "|55|"},
        {"application/xhtml+xml",
         xhtml +
             "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"de\"><head><title>t</title></head>"
             "<body>" +
             prose + "</body></html>",
         "|55|"},
        {"application/xhtml+xml",
         xhtml +
             "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"de\" xml:lang=\"en\"><head><title>t"
             "</title></head><body>" +
             prose + "</body></html>",
         "|100|"},
        {"text/html",
         html +
             "<html><head><title>t</title><META HTTP-EQUIV=\"ReFresh\" CONTENT=\"3\">"
             "<meta http-equiv=\"refresh\">"
             "<meta content=\"\" http-equiv=\"refresh\"></head><body>" +
             prose + "</body></html>",
         "3|55|"},
        {"application/xhtml+xml",
         xhtml +
             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
             "<meta http-equiv=\"REFRESH\" content=\"0; url=x.html\" />"
             "<meta http-equiv=\"refreshing\" content=\"9\" /></head><body>" +
             prose + "</body></html>",
         "0; url=x.html|55|"},
        {"text/html",
         html +
             "<html><head><title>t</title><META NAME=\"DESCRIPTION\" CONTENT=\"index.html\">"
             "<meta name=\"keywords\" content=\"photo.jpg\"><meta name=\"description\" content=\"\">"
             "<meta name=\"description\" content=\"Roses of https://example.org/\"></head><body>" +
             prose + "</body></html>",
         "|63|filename ,url word ,"},
        {"application/xhtml+xml",
         xhtml +
             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
             "<meta name=\"Description\" content=\"click here\" /></head><body>" +
             prose + "</body></html>",
         "|70|word ,"},
    };
    int index = 0;
    for (const auto& test : cases)
    {
        // The counter gives every case an address of its own, from /head1.html on, so no case
        // meets the page of an earlier one.
        CPage* page =
            FilePage(("/head" + std::to_string(++index) + ".html").c_str(), test.mimeType, test.markup);
        CValidator validator;
        // This test calls ParsePage and not CheckPage: the attributes it reads are already in the
        // copy after parsing.
        validator.ParsePage(page, ValidatorPass::Downloaded);
        const CXmlDoc& copy = validator.GetDocument();
        // The three results are joined into one string, so one comparison covers them. A part that
        // is not in the copy leaves its place empty, as in "|55|".
        std::string found = copy.SelectSingleNode(L"/doc/@qvx-meta-refresh").GetText() + "|" +
                            copy.SelectSingleNode(L"/doc/@qvx-flesch-reading-ease").GetText() + "|";
        const CXmlNodeList classes = copy.SelectNodes(L"//meta/@qvx-text-classification-content");
        // The comma closes each meta's entry, which keeps the classes of two descriptions apart:
        // "filename ,url word ," stands for two annotations, and the empty description between
        // them gives none.
        for (int i = 0; i < classes.GetCount(); ++i)
            found += classes.GetItem(i).GetText() + ",";
        EXPECT_EQ(found, test.expected) << test.markup;
    }
}

TEST_F(HtmlElementEvents, MisspeltWordsAreWrittenUnderTheirElement)
{
    CPage* page =
        MarkupPage("/spelling.html", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                                     "<html lang=\"en\"><head><title>Roses</title></head><body>\n"
                                     "<p>The garden has beautifull roses and beautifull tulips.</p>\n"
                                     "<p>Every word here is right.</p>\n"
                                     "<div lang=\"xx\"><p>Zzyzzq qwzzy.</p></div>\n"
                                     "</body></html>\n");
    const OsString savedLanguage = g_thePrefs.m_spellingLanguage.m_value;
    // The language has to be set before the page is checked, as misspelt words are written into
    // the copy during CheckPage.
    g_thePrefs.m_spellingLanguage.m_value = L"en-us";
    {
        CValidator validator;
        validator.CheckPage(page);
        const CXmlDoc& copy = validator.GetDocument();
        const CXmlNodeList errors = copy.SelectNodes(L"//qvx-spelling-error");
        // The word is misspelt twice in one paragraph but reported once. The second paragraph has
        // no errors, and the words under lang="xx" are not held against the English dictionary.
        ASSERT_EQ(errors.GetCount(), 1);
        EXPECT_EQ(copy.SelectSingleNode(L"//p[1]/qvx-spelling-error/@word").GetText(), "beautifull");
        // The error carries a line of its own; the paragraph is on the third line of the page.
        EXPECT_EQ(copy.SelectSingleNode(L"//p[1]/qvx-spelling-error/@qvx-line").GetText(), "3");
    }
    // Without a spelling language nothing is checked.
    g_thePrefs.m_spellingLanguage.m_value = L"";
    {
        CValidator validator;
        validator.CheckPage(page);
        EXPECT_TRUE(validator.GetDocument().SelectSingleNode(L"//qvx-spelling-error").IsEmpty());
    }
    g_thePrefs.m_spellingLanguage.m_value = savedLanguage;
    // Both validators ended with their blocks, so the checkers are closed only after the last page
    // that could use them.
    CSpellChecker::CloseAll();
}

} // namespace
