// The SVG document written as it is drawn: both of its texts are exactly
// what libxml2 writes for the same tree (read back from the file and written
// again), and a failed save keeps the previous file.
#include "Drawing/SvgDocument.h"
#include "Foundation/Error.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace
{
struct DocFree
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What libxml2 writes for the tree it reads from the file: the indented
// text of the root (a document of no declared encoding, as a new one is)
// and the whole document as UTF-8.
struct LibxmlTexts
{
    std::string indented;
    std::string file;
};

LibxmlTexts Rewritten(const std::string& file)
{
    const std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(file.data(), static_cast<int>(file.size()), nullptr, nullptr, XML_PARSE_NONET));
    if (!doc)
        return {};
    xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = nullptr;
    LibxmlTexts texts;
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc.get(), xmlDocGetRootElement(doc.get()), 0, 1);
    texts.indented = reinterpret_cast<const char*>(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", 0);
    xmlSaveDoc(save, doc.get());
    xmlSaveClose(save);
    texts.file = reinterpret_cast<const char*>(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    return texts;
}

const std::vector<std::pair<std::string, std::string>> kNamespaces = {
    {"", "http://www.w3.org/2000/svg"}, {"xlink", "http://www.w3.org/1999/xlink"}};

// A drawing with what a map writes and what its texts may hold.
void Draw(CSvgDocument& svg, bool leaveOpen)
{
    svg.OpenElement("svg", kNamespaces);
    svg.SetAttribute("width", "800.000000");
    svg.SetAttribute("fill", "#000000");
    svg.SetAttribute("width", "640.000000");
    svg.OpenElement("a");
    svg.SetAttribute("href", "page.html?a=1&b=\"2\"<>'\n\r\t caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
    svg.SetAttribute("aria-label", "\xc3\xa9t\xc3\xa9");
    svg.OpenElement("rect");
    svg.SetAttribute("x", "0.5");
    svg.CloseElement();
    svg.OpenElement("text");
    svg.OpenElement("tspan");
    svg.AddText("Caf\xc3\xa9 <b> & \"quoted\" 'single'\n\r\t ]]> \xf0\x9f\x98\x80");
    svg.CloseElement();
    svg.OpenElement("tspan");
    svg.AddText("");
    svg.CloseElement();
    svg.OpenElement("tspan");
    svg.AddText("   ");
    svg.AddText("two parts");
    svg.CloseElement();
    svg.CloseElement();
    svg.CloseElement();
    // Deeper than the indentation goes.
    for (int level = 0; level < 34; ++level)
        svg.OpenElement("g");
    svg.OpenElement("line");
    for (int level = 0; level < 35; ++level)
        svg.CloseElement();
    // A second drawing inside the first.
    svg.OpenElement("svg", kNamespaces);
    svg.OpenElement("clipPath");
    svg.SetAttribute("id", "cp-1");
    svg.OpenElement("rect");
    if (!leaveOpen)
        while (svg.Depth() > 1)
            svg.CloseElement();
}

TEST(SvgDocument, BothTextsAreWhatLibxml2WritesForTheSameTree)
{
    TestHome home;
    for (const bool leaveOpen : {false, true})
    {
        CSvgDocument svg;
        svg.NewDoc();
        Draw(svg, leaveOpen);
        const auto path = home.Root() / (leaveOpen ? "open.svg" : "closed.svg");
        svg.SaveDoc(path.wstring());
        const std::string file = ReadAll(path);
        utfstring indented;
        svg.GetXml(indented);

        const LibxmlTexts expected = Rewritten(file);
        ASSERT_FALSE(expected.file.empty()) << file;
        EXPECT_EQ(file, expected.file) << leaveOpen;
        EXPECT_EQ(indented, expected.indented) << leaveOpen;
        // The indented text names characters past ASCII in attributes.
        EXPECT_NE(indented.find("caf&#xE9; &#x20AC; &#x1F600;"), std::string::npos);
        EXPECT_NE(file.find("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"), std::string::npos);
    }
}

// A drawing of megabytes, as a large site's map is, spans many of the
// texts' blocks; its elements are cut across block ends at every place.
TEST(SvgDocument, ALongDrawingIsWrittenWhole)
{
    TestHome home;
    CSvgDocument svg;
    svg.NewDoc();
    svg.OpenElement("svg", kNamespaces);
    for (int i = 0; i < 6000; ++i)
    {
        svg.OpenElement("a");
        svg.SetAttribute("href", "page-" + std::to_string(i) + (i % 7 == 0 ? "-caf\xc3\xa9" : "") + ".html");
        svg.OpenElement("rect");
        svg.SetAttribute("fill", std::string(static_cast<size_t>(i % 301), 'f'));
        svg.CloseElement();
        svg.OpenElement("text");
        svg.AddText("Page <" + std::to_string(i) + ">");
        svg.CloseElement();
        svg.CloseElement();
    }
    const auto path = home.Root() / "long.svg";
    svg.SaveDoc(path.wstring());
    const std::string file = ReadAll(path);
    utfstring indented;
    svg.GetXml(indented);

    ASSERT_GT(file.size(), 1000000u);
    const LibxmlTexts expected = Rewritten(file);
    EXPECT_EQ(file, expected.file);
    EXPECT_EQ(indented, expected.indented);
}

TEST(SvgDocument, WithoutARootOrDocument)
{
    TestHome home;
    const auto path = home.Root() / "map.svg";
    CSvgDocument svg;
    svg.NewDoc();
    utfstring xml = "kept";
    svg.GetXml(xml);
    EXPECT_EQ(xml, "kept");
    svg.SaveDoc(path.wstring());
    EXPECT_EQ(ReadAll(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

    // Without a document nothing is drawn, and a save fails and keeps the
    // file there was.
    svg.Close();
    svg.OpenElement("svg");
    EXPECT_EQ(svg.Depth(), 0u);
    svg.GetXml(xml);
    EXPECT_EQ(xml, "kept");
    try
    {
        svg.SaveDoc(path.wstring());
        ADD_FAILURE() << "saved without a document";
    }
    catch (CError* error)
    {
        CError::Release(error);
    }
    EXPECT_EQ(ReadAll(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}
} // namespace
