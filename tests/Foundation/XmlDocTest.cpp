/*
 * Exercises the XML wrapper classes from outside: documents are loaded, saved, parsed, queried,
 * built and changed, and the results are compared as text, counts or node addresses. Tests that
 * need real files run on a fixture that gives them a folder of their own, while the rest parse
 * short literals in memory. Failures arrive as thrown CError pointers, which one helper copies
 * into a plain record and releases, so a test can check class, code and message after the call.
 * Each test initialises the XML libraries before it touches a document, in the fixture or as its
 * first statement.
 */
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Error.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlElement.h"
#include "Foundation/Xml/XmlLibraries.h"

#include <gtest/gtest.h>

#include <libxslt/extensions.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{

// What a call threw: the error's class (by test) and code; the error is freed.
struct Thrown
{
    // Stays false when the call returns normally, which a code of 0 alone would not show.
    bool thrown = false;
    long code = 0;
    std::wstring message;
    CError* kind = nullptr; // only for dynamic_cast checks before release
};

// Runs the call and turns a thrown CError into a record. The caller must name ErrorClass, as no
// argument reveals it, and a class derived from it passes too, so Catch<CError> accepts any kind.
// An exception of another type is not caught here and reaches the test framework as a failure.
template <class ErrorClass> Thrown Catch(const std::function<void()>& call)
{
    Thrown result;
    try
    {
        call();
    }
    catch (CError* error)
    {
        result.thrown = true;
        result.code = error->GetCode();
        wchar_t buffer[1024];
        error->GetMessage(buffer, 1024);
        // Copies the text out of the local buffer, so the message outlives both the buffer and the
        // error object.
        result.message = buffer;
        // A wrong class is reported without leaving the function, so the error below is still
        // released and the record still returned.
        EXPECT_NE(dynamic_cast<ErrorClass*>(error), nullptr) << "thrown as another error class";
        // Must stay the last use of the error: class, code and message have all been read by now.
        CError::Release(error);
    }
    return result;
}

// Gives a test an empty folder under the system's temporary directory and removes it afterwards.
// The helpers take names relative to that folder: Wide makes the paths the document methods take,
// Narrow those for C library calls. Content is written and read in binary, so comparisons are byte
// for byte.
class XmlFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitXmlLibraries();
        std::string pattern = (fs::temp_directory_path() / "quorv-xml-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the string's writable buffer, and the
        // string then holds the real folder name. If it fails, the assertion leaves SetUp and the
        // test body does not run.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    OsString Wide(const std::string& relative) const { return Utf8ToOs((m_folder / relative).string()); }
    std::string Narrow(const std::string& relative) const { return (m_folder / relative).string(); }
    void Write(const std::string& relative, const std::string& content) const
    {
        // The unnamed stream is closed at the end of this statement, so the content is in the file
        // before the next line of a test opens it. An existing file is truncated, and the parent
        // folder must exist already.
        std::ofstream(m_folder / relative, std::ios::binary) << content;
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(m_folder / relative, std::ios::binary);
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_folder;
};

} // namespace

TEST(XmlLibraries, RegistersExsltFunctions)
{
    InitXmlLibraries();
    // Looks the function up in libxslt's global table by local name and namespace; a null result
    // would mean that the initialisation had not registered it.
    EXPECT_NE(
        xsltExtModuleFunctionLookup(reinterpret_cast<const xmlChar*>("date-time"),
                                    reinterpret_cast<const xmlChar*>("http://exslt.org/dates-and-times")),
        nullptr);
}

TEST_F(XmlFiles, LoadSaveAndSerialise)
{
    Write("in.xml", "<?xml version='1.0'?>\n<!-- before -->\n<r a='1'><b>caf\xC3\xA9</b><c/></r>");
    CXmlDoc doc;
    doc.LoadDoc(Wide("in.xml"));
    utfstring xml = "untouched";
    doc.GetXml(xml);
    // GetXml gives the root element alone, indented by two spaces, without the declaration or the
    // comment that stands before the root.
    EXPECT_EQ(xml, "<r a=\"1\">\n  <b>caf\xC3\xA9</b>\n  <c/>\n</r>");

    doc.SaveDoc(Wide("out.xml"));
    // SaveDoc, unlike GetXml, writes the whole document: declaration, leading comment and the
    // content without added indentation.
    EXPECT_EQ(Read("out.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- before -->\n"
                               "<r a=\"1\"><b>caf\xC3\xA9</b><c/></r>\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 2);

    // Neither a wrapper without a document nor a new document without a root element has anything
    // to serialise, and in both cases the output string keeps its old content.
    CXmlDoc empty;
    xml = "untouched";
    empty.GetXml(xml);
    EXPECT_EQ(xml, "untouched");
    empty.NewDoc();
    empty.GetXml(xml);
    EXPECT_EQ(xml, "untouched");
}

TEST_F(XmlFiles, SaveReplacesTheTargetWhole)
{
    Write("target.xml", "old content");
    // The mode is set explicitly so that the check after the save can tell whether the replaced
    // file kept it.
    chmod(Narrow("target.xml").c_str(), 0640);
    CXmlDoc doc;
    doc.LoadXML("<new/>");
    doc.SaveDoc(Wide("target.xml"));
    EXPECT_EQ(Read("target.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<new/>\n");
    struct stat info
    {
    };
    ASSERT_EQ(stat(Narrow("target.xml").c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    const Thrown missingFolder = Catch<CWriteError>([&] { doc.SaveDoc(Wide("no/such/folder.xml")); });
    EXPECT_TRUE(missingFolder.thrown);
    // The error's code is the system's errno value, here for a parent folder that does not exist.
    EXPECT_EQ(missingFolder.code, ENOENT);

    // A target that cannot be replaced (a folder) keeps what it holds.
    fs::create_directory(m_folder / "folder.xml");
    Write("folder.xml/inside.txt", "kept");
    const Thrown onFolder = Catch<CWriteError>([&] { doc.SaveDoc(Wide("folder.xml")); });
    EXPECT_TRUE(onFolder.thrown);
    // Only a non-zero code is asked for, so the test does not depend on which errno the system
    // reports for a folder as target.
    EXPECT_NE(onFolder.code, 0);
    EXPECT_EQ(Read("folder.xml/inside.txt"), "kept");
    // The two entries are target.xml and folder.xml, as the iterator does not descend into
    // folders. A temporary file left by either failed save would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 2);

    // Saving a wrapper that holds no document is an error, and it must not leave an empty file
    // behind.
    CXmlDoc nothing;
    EXPECT_TRUE(Catch<CWriteError>([&] { nothing.SaveDoc(Wide("nothing.xml")); }).thrown);
    EXPECT_FALSE(fs::exists(m_folder / "nothing.xml"));
}

TEST_F(XmlFiles, LoadFailuresSayTheFileCouldNotBeRead)
{
    Write("bad.xml", "<r><unclosed></r>");
    Write("empty.xml", "");
    fs::create_directory(m_folder / "folder");
    struct Case
    {
        const char* name;
        long code;
    };
    // Failures of the file system carry their errno, while a file that can be read but not parsed,
    // an empty one included, carries kErrFileCorrupt.
    const Case cases[] = {
        {"missing.xml", ENOENT},
        {"bad.xml", kErrFileCorrupt},
        {"empty.xml", kErrFileCorrupt},
        {"folder", EISDIR},
    };
    for (const Case& c : cases)
    {
        CXmlDoc doc;
        const Thrown thrown = Catch<CReadError>([&] { doc.LoadDoc(Wide(c.name)); });
        EXPECT_TRUE(thrown.thrown) << c.name;
        EXPECT_EQ(thrown.code, c.code) << c.name;
        // The message must hold the full path, not just the file's name.
        EXPECT_NE(thrown.message.find(Wide(c.name)), std::wstring::npos) << c.name;
        // After a failed load the wrapper holds no document, and a query on it gives an empty node
        // instead of throwing.
        EXPECT_EQ(doc.GetDoc(), nullptr);
        EXPECT_TRUE(doc.SelectSingleNode(L"/r").IsEmpty());
    }
    // The caller can go on with the same wrapper.
    Write("good.xml", "<r/>");
    CXmlDoc doc;
    EXPECT_TRUE(Catch<CReadError>([&] { doc.LoadDoc(Wide("bad.xml")); }).thrown);
    doc.LoadDoc(Wide("good.xml"));
    EXPECT_EQ(doc.SelectSingleNode(L"/r").GetName(), "r");
}

TEST(XmlDoc, LoadXmlFailureQuotesTheParser)
{
    InitXmlLibraries();
    // Mismatched tags, no text at all, text without markup, and an entity that is not declared.
    for (const char* text : {"<r><a></r>", "", "not xml", "<r>&undefined;</r>"})
    {
        CXmlDoc doc;
        const Thrown thrown = Catch<CMsgError>([&] { doc.LoadXML(text); });
        EXPECT_TRUE(thrown.thrown) << text;
        EXPECT_EQ(thrown.code, kErrFileCorrupt) << text;
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a prefix test.
        EXPECT_EQ(thrown.message.rfind(L"The XML could not be read: ", 0), 0u) << text;
        // The prefix alone has 27 characters, so a length over 30 shows that the parser's own
        // words follow it.
        EXPECT_GT(thrown.message.size(), 30u) << text;
    }
    CXmlDoc doc;
    const Thrown mismatch = Catch<CMsgError>([&] { doc.LoadXML("<r><a></r>"); });
    // The word comes from libxml2's message about opening and ending tags.
    EXPECT_NE(mismatch.message.find(L"mismatch"), std::wstring::npos);
    // Broken text throws even though there is no parent to append to; well-formed text with an
    // empty parent only returns an empty node, as BuildingDocuments checks.
    EXPECT_TRUE(Catch<CMsgError>([&] { doc.AppendXml(CXmlNode(), "<broken"); }).thrown);

    // Wide text is parsed as what it is, whatever the declaration says.
    doc.LoadXMLW(L"<?xml version='1.0' encoding='ISO-8859-1'?><r>caf\u00e9 \u20ac</r>");
    // The euro sign does not exist in ISO-8859-1, so it could not come through if the declaration
    // were obeyed.
    EXPECT_EQ(CXmlNode::FromDoc(doc).GetValue(L"/r", L""), L"caf\u00e9 \u20ac");
}

TEST(XmlDoc, XPathQueries)
{
    InitXmlLibraries();
    CXmlDoc doc;
    doc.LoadXML("<r><a>1</a><a>2.5</a><a>x</a><empty/><n>-42</n></r>");
    const CXmlNode root = doc.SelectSingleNode(L"/r");
    ASSERT_FALSE(root.IsEmpty());

    // A numeric result is written with two decimals, so the count 3 becomes "3.00", while a string
    // result such as "2.5" below is returned as it is.
    EXPECT_EQ(root.EvalString(L"count(//a)"), "3.00");
    EXPECT_EQ(root.EvalInt64(L"count(//a)"), 3);
    EXPECT_EQ(root.EvalString(L"string(a[2])"), "2.5");
    EXPECT_EQ(root.EvalString(L"a[1] = '1'"), "true");
    // A malformed expression gives an empty string here, not an error.
    EXPECT_EQ(root.EvalString(L"count(("), "");
    EXPECT_EQ(CXmlNode().EvalString(L"1"), "");

    // Of the selecting methods tried here with a malformed path, only the document's
    // SelectSingleNode throws. The document's SelectNodes and both node methods answer with an
    // empty result.
    const Thrown bad = Catch<CError>([&] { doc.SelectSingleNode(L"/r/a[1"); });
    EXPECT_TRUE(bad.thrown);
    EXPECT_EQ(bad.code, 22);
    EXPECT_EQ(doc.SelectNodes(L"/r/a[1").GetCount(), 0);
    EXPECT_TRUE(root.SelectSingleNode(L"a[1").IsEmpty());
    EXPECT_EQ(root.SelectNodes(L"a[1").GetCount(), 0);

    const CXmlNodeList list = doc.SelectNodes(L"//a");
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(2).GetText(), "x");
    // Valid positions run from 0 to 2; an index beyond either end gives an empty node.
    EXPECT_TRUE(list.GetItem(3).IsEmpty());
    EXPECT_TRUE(list.GetItem(-1).IsEmpty());
    EXPECT_EQ(doc.SelectNodes(L"count(//a)").GetCount(), 0); // not a node set
    EXPECT_TRUE(doc.SelectSingleNode(L"count(//a)").IsEmpty());

    // Relative document queries start at the document whatever a node query
    // left behind.
    EXPECT_EQ(root.SelectSingleNode(L"a").GetText(), "1");
    // Starting from the r element, this path would look for an r inside r and find nothing.
    EXPECT_EQ(doc.SelectSingleNode(L"r/n").GetText(), "-42");
}

TEST(XmlDoc, ValuesAndDefaults)
{
    InitXmlLibraries();
    CXmlDoc doc;
    doc.LoadXML("<r><d>2.5</d><i>-42</i><empty/><word>abc</word></r>");
    // FromDoc gives the document node, so its first child is the r element that the relative paths
    // below start from.
    const CXmlNode root = CXmlNode::FromDoc(doc).GetFirstChild();
    struct Case
    {
        const wchar_t* xpath;
        const wchar_t* value;
        double number;
        int64_t integer;
    };
    // Asked with the defaults "dflt", 7.5 and 7. The text default serves only a missing node, the
    // numeric ones also an empty node, and text that is no number gives 0 instead of the default.
    // The integer getter cuts 2.5 to 2.
    const Case cases[] = {
        {L"d", L"2.5", 2.5, 2},        {L"i", L"-42", -42, -42},
        {L"empty", L"", 7.5, 7}, // found but empty: the empty text, the numeric defaults
        {L"word", L"abc", 0, 0}, // not a number
        {L"missing", L"dflt", 7.5, 7},
    };
    // The three text getters differ in the string types they take and return, so the expected
    // value is converted for two of them.
    for (const Case& c : cases)
    {
        EXPECT_EQ(root.GetValue(c.xpath, L"dflt"), c.value) << c.xpath;
        EXPECT_EQ(root.GetValueOr(OsString(c.xpath), "dflt"), OsToUtf8(c.value)) << c.xpath;
        EXPECT_EQ(root.GetValueUtf8(OsToUtf8(c.xpath), "dflt"), OsToUtf8(c.value)) << c.xpath;
        EXPECT_DOUBLE_EQ(root.GetDouble(c.xpath, 7.5), c.number) << c.xpath;
        EXPECT_EQ(root.GetInt64(c.xpath, 7), c.integer) << c.xpath;
    }
    EXPECT_EQ(CXmlNode().GetValue(L"d", L"dflt"), L"dflt");
}

TEST(XmlDoc, NamespaceLookups)
{
    InitXmlLibraries();
    CXmlDoc doc;
    doc.LoadXML("<r xmlns:q='urn:quorv' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                "<q:item xml:lang='en' xlink:href='h'>one</q:item></r>");
    // The document calls this namespace q and the queries call it p: XPath compares the URI, not
    // the prefix.
    doc.RegisterNamespace(L"p", L"urn:quorv");
    doc.RegisterXmlNamespaces();
    const CXmlNode root = doc.SelectSingleNode(L"/r");

    EXPECT_EQ(doc.SelectSingleNode(L"//p:item").GetText(), "one");
    EXPECT_EQ(doc.SelectNodes(L"//p:item").GetCount(), 1);
    EXPECT_EQ(root.SelectSingleNode(L"p:item").GetText(), "one");
    // A fresh context knows no registered prefix.
    EXPECT_EQ(root.SelectNodes(L"p:item").GetCount(), 0);
    // local-name() needs no registered prefix, so this finds the element that the query above
    // could not.
    EXPECT_EQ(root.SelectNodes(L"*[local-name()='item']").GetCount(), 1);

    // EvalString does see the prefixes registered on the document, p as well as xml and xlink.
    EXPECT_EQ(root.EvalString(L"string(p:item/@xml:lang)"), "en");
    EXPECT_EQ(root.EvalString(L"string(p:item/@xlink:href)"), "h");
}

TEST(XmlDoc, BuildingDocuments)
{
    InitXmlLibraries();
    CXmlDoc doc;
    doc.NewDoc();
    const CXmlNode docNode = CXmlNode::FromDoc(doc);
    // 9 is libxml2's type number for a document node; an empty handle answers 0, which is no node
    // type.
    EXPECT_EQ(docNode.GetNodeType(), 9);
    EXPECT_EQ(CXmlNode().GetNodeType(), 0);

    const OsString ns = L"urn:x";
    const CXmlElement root = CXmlElement::CreateElement(doc, L"root", &ns);
    const CXmlNode attached = docNode.AppendChild(root);
    // A node of the same document is attached itself, not copied, so existing handles to it stay
    // valid.
    EXPECT_EQ(attached.GetNode(), root.GetNode());
    EXPECT_EQ(CXmlElement(doc).GetNode(), root.GetNode());
    EXPECT_EQ(root.GetParent().GetNode(), docNode.GetNode());
    EXPECT_TRUE(docNode.GetParent().IsEmpty());

    root.AppendText("a");
    root.AppendTextW(L"\u00e9");
    root.AppendChild(CXmlNode::CreateComment(doc, L"note"));
    root.AppendText("b");
    root.AppendChild(CXmlNode::CreateProcessingInstruction(doc, L"qvxml-option", L"name=\"x\""));
    utfstring xml;
    doc.GetXml(xml);
    // No indentation is added, because the root holds text beside its other children and extra
    // blanks would change its content.
    EXPECT_EQ(xml, "<root xmlns=\"urn:x\">a\xC3\xA9<!--note-->b<?qvxml-option name=\"x\"?></root>");
    EXPECT_EQ(root.GetFirstChild().GetNodeType(), 3);
    // The two appended pieces have become one text node; the comment then keeps "b" apart from
    // them.
    EXPECT_EQ(root.GetFirstChild().GetText(), "a\xC3\xA9");

    // An element of another document is copied; the original stays there.
    CXmlDoc other;
    other.LoadXML("<o><child k='v'><g/></child></o>");
    const CXmlNode child = other.SelectSingleNode(L"/o/child");
    const CXmlNode copy = root.AppendChild(child);
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_NE(copy.GetNode(), child.GetNode());
    // The copy must belong to the receiving document, not to the one it was taken from.
    EXPECT_EQ(copy.GetNode()->doc, doc.GetDoc());
    EXPECT_EQ(child.GetParent().GetName(), "o");
    EXPECT_EQ(other.SelectNodes(L"/o/child").GetCount(), 1);

    // Nothing for empty handles, nor for a node appended into itself.
    EXPECT_TRUE(root.AppendChild(CXmlNode()).IsEmpty());
    EXPECT_TRUE(CXmlNode().AppendChild(root).IsEmpty());
    // The root is an ancestor of copy, so this append would close the tree into a loop.
    EXPECT_TRUE(copy.AppendChild(root).IsEmpty());
    EXPECT_TRUE(root.AppendChild(root).IsEmpty());

    const CXmlNode appended = doc.AppendXml(root, "<frag n='1'><x>t</x></frag>");
    EXPECT_EQ(appended.GetName(), "frag");
    EXPECT_EQ(appended.GetNode()->doc, doc.GetDoc());
    // The root is in the namespace urn:x, which an unprefixed name cannot match, hence the star.
    // The fragment was parsed on its own without a namespace, so frag and x match by plain name.
    EXPECT_EQ(doc.SelectSingleNode(L"/*/frag/x").GetText(), "t");
    EXPECT_TRUE(doc.AppendXml(CXmlNode(), "<frag/>").IsEmpty());
}

// A document that keeps its names in a dictionary shares one copy of each
// name among its nodes, and nodes that go to or come from another document
// keep names of their own: each document can be freed first.
TEST(XmlDoc, NameDictionaryDocumentsShareNamesAndOutliveNothing)
{
    InitXmlLibraries();
    // Held by pointer so that the test can free it while nodes copied out of it are still in use.
    auto interned = std::make_unique<CXmlDoc>();
    interned->NewDocWithNameDictionary();
    const CXmlNode docNode = CXmlNode::FromDoc(*interned);
    const CXmlElement root = CXmlElement::CreateElement(*interned, L"root", nullptr);
    docNode.AppendChild(root);
    const CXmlElement first = CXmlElement::CreateElement(*interned, L"p", nullptr);
    const CXmlElement second = CXmlElement::CreateElement(*interned, L"p", nullptr);
    root.AppendChild(first);
    root.AppendChild(second);
    first.SetAttributeLong("qvx-line", 1);
    second.SetAttributeLong("qvx-line", 2);
    second.SetAttributeLong("qvx-line", 3);
    // Compares addresses, not characters: equal pointers show that both elements use one stored
    // string.
    EXPECT_EQ(first.GetNode()->name, second.GetNode()->name);
    EXPECT_EQ(first.GetNode()->properties->name, second.GetNode()->properties->name);
    EXPECT_EQ(interned->SelectNodes(L"//p[@qvx-line = 3]").GetCount(), 1);

    // Into and out of a document without a dictionary, and from a parsed
    // fragment (whose parser has a dictionary of its own).
    auto plain = std::make_unique<CXmlDoc>();
    plain->LoadXML("<o><q k='v'><g/></q></o>");
    const CXmlNode fromPlain = root.AppendChild(plain->SelectSingleNode(L"/o/q"));
    const CXmlNode fromFragment = interned->AppendXml(root, "<frag n='1'><x>t</x></frag>");
    CXmlDoc other;
    other.LoadXML("<keep/>");
    // The second p is copied, not moved, which is why it appears in both serialised documents
    // below.
    const CXmlNode toOther = CXmlElement(other).AppendChild(second);
    ASSERT_FALSE(fromPlain.IsEmpty());
    ASSERT_FALSE(fromFragment.IsEmpty());
    ASSERT_FALSE(toOther.IsEmpty());
    // Finds only the g that came along with the copied q; the one in the plain document is out of
    // reach of this query.
    EXPECT_EQ(root.RemoveNodes(L"//g"), 1);

    // From here on, any name or value in the copied q that still pointed into the plain document
    // would be dangling when GetXml reads it.
    plain.reset();
    utfstring xml;
    interned->GetXml(xml);
    EXPECT_EQ(xml, "<root>\n  <p qvx-line=\"1\"/>\n  <p qvx-line=\"3\"/>\n  <q k=\"v\"/>\n"
                   "  <frag n=\"1\">\n    <x>t</x>\n  </frag>\n</root>");
    // The same check the other way round: the p in the remaining document must not lean on the
    // freed dictionary.
    interned.reset();
    other.GetXml(xml);
    EXPECT_EQ(xml, "<keep>\n  <p qvx-line=\"3\"/>\n</keep>");
}

TEST(XmlDoc, Attributes)
{
    InitXmlLibraries();
    CXmlDoc doc;
    doc.LoadXML("<r><e/>text</r>");
    const CXmlElement e = CXmlElement::FromNode(doc.SelectSingleNode(L"/r/e"));
    ASSERT_TRUE(e.IsElement());
    e.SetAttribute(L"narrow", "caf\xC3\xA9");
    e.SetAttributeW(L"wide", L"\u20ac");
    e.SetAttributeUtf8(L"utf8", "<&>");
    // The largest 32-bit unsigned value, which would come out as -1 if it were formatted as
    // signed.
    e.SetAttributeInt(L"int", 4294967295u);
    e.SetAttributeLong(L"long", -9000000000LL);
    e.SetAttributeDouble(L"double", 1.5);
    e.SetAttributeLong(L"long", 12); // replaces
    struct Case
    {
        const wchar_t* name;
        const char* value;
    };
    // A double is written with six decimals, and "long" shows the second value set, not the first.
    const Case cases[] = {
        {L"narrow", "caf\xC3\xA9"}, {L"wide", "\xE2\x82\xAC"}, {L"utf8", "<&>"},
        {L"int", "4294967295"},     {L"long", "12"},           {L"double", "1.500000"},
    };
    for (const Case& c : cases)
    {
        utfstring value;
        EXPECT_TRUE(e.GetAttribute(c.name, value)) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    long number = 0;
    EXPECT_TRUE(e.GetAttributeLong(L"long", number));
    EXPECT_EQ(number, 12);
    utfstring value = "kept";
    EXPECT_FALSE(e.GetAttribute(L"missing", value));
    // A failed lookup leaves the output argument alone, so a caller can put a default there
    // beforehand.
    EXPECT_EQ(value, "kept");

    // A text node has no element: attributes do nothing.
    const CXmlElement text = CXmlElement::FromNode(doc.SelectSingleNode(L"/r/text()"));
    EXPECT_FALSE(text.IsElement());
    EXPECT_FALSE(text.IsEmpty());
    text.SetAttributeUtf8(L"a", "b");
    EXPECT_FALSE(text.GetAttribute(L"a", value));
    EXPECT_FALSE(text.GetAttributeLong(L"a", number));

    // The document's setters choose their element by XPath. A path that matches nothing is passed
    // over silently, as /none shows, while a malformed one throws.
    doc.SetAttribute(L"/r", L"x", "1");
    doc.SetAttributeW(L"//e", L"y", L"\u00e9");
    doc.SetAttributeInt64(L"/r", L"z", -5);
    doc.SetAttribute(L"/none", L"x", "1");
    const CXmlElement root(doc);
    EXPECT_TRUE(root.GetAttribute(L"x", value) && value == "1");
    EXPECT_TRUE(root.GetAttribute(L"z", value) && value == "-5");
    EXPECT_TRUE(e.GetAttribute(L"y", value) && value == "\xC3\xA9");
    EXPECT_TRUE(Catch<CError>([&] { doc.SetAttribute(L"/r[", L"x", "1"); }).thrown);
}

// Short values are kept in their attribute's text node itself; every value,
// however kept, reads, serialises, copies, replaces and frees alike, and an
// xml:id stays an ID.
TEST(XmlDoc, ShortAndLongAttributeValuesBehaveAlike)
{
    InitXmlLibraries();
    CXmlDoc doc;
    doc.LoadXML("<r><e/></r>");
    const CXmlElement e = CXmlElement::FromNode(doc.SelectSingleNode(L"/r/e"));
    ASSERT_TRUE(e.IsElement());
    struct Case
    {
        const char* name;
        const char* first;
        const char* then;
    };
    // Values change length in both directions: "short" grows from 15 to 17 characters and "long"
    // shrinks from 16 to 1.
    const Case cases[] = {
        {"empty", "", "x"},
        {"short", "123456789012345", "0123456789abcdefg"},
        {"long", "0123456789abcdef", "1"},
        {"accented", "caf\xC3\xA9", "cafe"},
        {"markup", "<&>\"", "'"},
        {"xml:id", "n1", "n2"},
    };
    for (const Case& c : cases)
        e.SetAttributeUtf8(c.name, c.first);
    // Reads back only after all attributes are set, so a later one that disturbed an earlier one
    // would show.
    for (const Case& c : cases)
    {
        const utfstring expression = "string(/r/e/@" + utfstring(c.name) + ")";
        EXPECT_EQ(doc.SelectSingleNode(L"/r").EvalString(Utf8ToOs(expression)), c.first) << c.name;
    }
    // id() finds only attributes registered as IDs, so a hit shows that setting xml:id registered
    // it.
    EXPECT_EQ(doc.SelectNodes(L"id('n1')").GetCount(), 1);

    CXmlDoc other;
    other.LoadXML("<copy/>");
    // Taken between the two rounds of values: the copy must keep the first ones while the original
    // is changed below.
    const CXmlNode copy = CXmlElement(other).AppendChild(e);
    for (const Case& c : cases)
        e.SetAttributeUtf8(c.name, c.then);
    utfstring xml;
    doc.GetXml(xml);
    EXPECT_EQ(xml, "<r>\n  <e empty=\"x\" short=\"0123456789abcdefg\" long=\"1\" accented=\"cafe\" "
                   "markup=\"'\" xml:id=\"n2\"/>\n</r>");
    EXPECT_EQ(doc.SelectNodes(L"id('n2')").GetCount(), 1);
    // Replacing the value must also withdraw the old ID, or the lookup would still lead to this
    // element.
    EXPECT_EQ(doc.SelectNodes(L"id('n1')").GetCount(), 0);
    other.GetXml(xml);
    // In an attribute the accent is written as a character reference, while element text in the
    // first file test keeps its bytes; a parser reads both as the same character.
    EXPECT_EQ(xml, "<copy>\n  <e empty=\"\" short=\"123456789012345\" long=\"0123456789abcdef\" "
                   "accented=\"caf&#xE9;\" markup=\"&lt;&amp;&gt;&quot;\" xml:id=\"n1\"/>\n</copy>");
    // No value at all: an empty attribute, as libxml2 makes it.
    e.SetAttributeUtf8("none", nullptr);
    EXPECT_EQ(doc.SelectNodes(L"/r/e[@none = '']").GetCount(), 1);
    EXPECT_EQ(CXmlElement(doc).RemoveNodes(L"//e"), 1);
}

TEST(XmlDoc, ElementById)
{
    InitXmlLibraries();
    CXmlDoc doc;
    doc.LoadXML("<r><a id='x'/><b><c id=\"it's\"/><d id='its'/></b><e id='x'/></r>");
    EXPECT_EQ(CXmlElement::GetElementById(doc, "it's").GetName(), "c");
    EXPECT_EQ(CXmlElement::GetElementById(doc, "its").GetName(), "d");
    // Two elements carry the id x; the first in document order, a, is the one returned.
    const CXmlElement first = CXmlElement::GetElementById(doc, "x");
    EXPECT_EQ(first.GetName(), "a");
    // The whole value has to match, so the beginning of "it's" and "its" finds neither.
    EXPECT_FALSE(CXmlElement::GetElementById(doc, "it").IsElement());
    // Quotes and XPath syntax in the id count as plain characters. Pasted unescaped into a quoted
    // literal, this text could select the element with id x.
    EXPECT_FALSE(CXmlElement::GetElementById(doc, "').//*[@id='x").IsElement());
    CXmlDoc empty;
    EXPECT_FALSE(CXmlElement::GetElementById(empty, "x").IsElement());
}

TEST(XmlDoc, PseudoAttributes)
{
    InitXmlLibraries();
    struct Case
    {
        const char* content;
        const wchar_t* expected;
    };
    // The value runs from the opening double quote to the next one. A missing name, an unclosed
    // value and single quotes all give an empty string, the same as a value that is really empty.
    const Case cases[] = {
        {"name=\"n\" value=\"b c\"", L"b c"},
        {"value=\"\" name=\"n\"", L""},
        {"value=\"caf\xC3\xA9\"", L"caf\u00e9"},
        {"othervalue=\"z\" value=\"v\"", L"z"}, // a plain substring search
        {"value=\"unclosed", L""},
        {"value='single'", L""},
        {"name=\"n\"", L""},
    };
    for (const Case& c : cases)
    {
        CXmlDoc doc;
        doc.LoadXML(std::string("<r><?qvxml-option ") + c.content + "?></r>");
        const CXmlNode pi = doc.SelectSingleNode(L"/r/processing-instruction()");
        // 7 is libxml2's type number for a processing instruction.
        ASSERT_EQ(pi.GetNodeType(), 7) << c.content;
        EXPECT_EQ(pi.GetPseudoAttribute(L"value"), c.expected) << c.content;
    }
    EXPECT_EQ(CXmlNode().GetPseudoAttribute(L"value"), L"");
}

TEST(XmlDoc, RemoveNodesAndListsThatOutliveThem)
{
    InitXmlLibraries();
    auto doc = std::make_unique<CXmlDoc>();
    doc->LoadXML("<r><a><a/></a><b/><a x='1'/></r>");
    const CXmlNode root = doc->SelectSingleNode(L"/r");
    const CXmlNodeList before = doc->SelectNodes(L"//a");
    EXPECT_EQ(before.GetCount(), 3);
    // Three a elements and one x attribute. One a lies inside another and x belongs to an a that
    // goes too, so nodes whose owner is also in the set must be counted and still be freed only
    // once.
    EXPECT_EQ(root.RemoveNodes(L"//a | //@x"), 4);
    // The expression gives a number, not a node-set, so there is nothing to remove.
    EXPECT_EQ(root.RemoveNodes(L"count(a)"), 0);
    EXPECT_EQ(root.RemoveNodes(L"/"), 0); // never the document itself
    utfstring xml;
    doc->GetXml(xml);
    EXPECT_EQ(xml, "<r>\n  <b/>\n</r>");
    // Lists are freed without touching their nodes, also after the document.
    CXmlNodeList after = doc->SelectNodes(L"//b");
    doc.reset();
    // The count comes from the list itself; its node pointers are dangling now and must not be
    // followed.
    EXPECT_EQ(after.GetCount(), 1);
}
