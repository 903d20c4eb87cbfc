#pragma once
// Shared pieces of the drawing tests: a style without the map layer, an SVG
// drawing on its own document, the text of its elements, and the outside
// tools that check what was written (xmllint, rsvg-convert, pngfix).
#include "Drawing/DrawingStyle.h"
#include "Drawing/SvgDocument.h"
#include "Drawing/SvgDrawingContext.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Support/TestHome.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct TestStyle : CDrawingStyle
{
    void GetFontRecord(CFontRecord& record) const override
    {
        record = CFontRecord{};
        record.height = -size;
        for (size_t i = 0; i < family.size() && i < 31; ++i)
            record.faceName[i] = static_cast<unsigned char>(family[i]);
    }
    const utfstring& GetFontFamily() const override { return family; }
    int64_t GetFontPointSize() const override { return size; }
    DrawColour GetFontColour() const override { return colour; }

    utfstring family = "Arial";
    int64_t size = 10;
    DrawColour colour = kNoColour;
};

// One SVG drawing on a document of its own, read back through libxml2 to
// be looked at.
class SvgDrawing
{
public:
    SvgDrawing() { m_document.NewDoc(); }

    CSvgDocument& Document() { return m_document; }
    CSvgDrawingContext& Context() { return m_context; }
    // The root element of the drawing so far, as libxml2 reads its text
    // (null while nothing is drawn); valid until the next call.
    xmlNodePtr Root()
    {
        utfstring xml;
        m_document.GetXml(xml);
        m_read.reset(xml.empty() ? nullptr
                                 : xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                                 XML_PARSE_NOBLANKS | XML_PARSE_NONET));
        return m_read ? xmlDocGetRootElement(m_read.get()) : nullptr;
    }

    // The element and its content as one line, without namespace
    // declarations it inherits.
    static std::string Text(xmlNodePtr node)
    {
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlNodeDump(buffer, node->doc, node, 0, 0);
        std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
        xmlBufferFree(buffer);
        return text;
    }
    // The root element's children, each as text.
    std::vector<std::string> Children()
    {
        std::vector<std::string> texts;
        const xmlNodePtr root = Root();
        for (xmlNodePtr child = root ? root->children : nullptr; child; child = child->next)
            texts.push_back(Text(child));
        return texts;
    }
    std::string LastChild()
    {
        const auto children = Children();
        return children.empty() ? std::string() : children.back();
    }

private:
    struct DocFree
    {
        void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
    };

    CSvgDocument m_document;
    CSvgDrawingContext m_context{m_document};
    std::unique_ptr<xmlDoc, DocFree> m_read;
};

// The exit status of a shell command.
inline int RunTool(const std::string& command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether any pixel of the PNG differs from transparent and from white.
inline bool PngHasInk(const std::filesystem::path& png)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    bool ink = false;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_flush(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < cairo_image_surface_get_height(image) && !ink; ++y)
        {
            const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < cairo_image_surface_get_width(image) && !ink; ++x)
                ink = (row[x] >> 24) != 0 && (row[x] & 0xFFFFFF) != 0xFFFFFF;
        }
    }
    cairo_surface_destroy(image);
    return ink;
}

// Saves the drawing, checks that xmllint finds it well-formed and that
// rsvg-convert renders it to a PNG with something drawn on it.
inline void ExpectRenderableSvg(const CSvgDocument& document, const std::filesystem::path& folder,
                                const std::string& name)
{
    const auto svg = folder / (name + ".svg");
    const auto png = folder / (name + ".png");
    document.SaveDoc(svg.wstring());
    EXPECT_EQ(RunTool("xmllint --noout '" + svg.string() + "'"), 0) << name;
    ASSERT_EQ(RunTool("rsvg-convert -b white -o '" + png.string() + "' '" + svg.string() + "'"), 0) << name;
    EXPECT_TRUE(PngHasInk(png)) << name;
}
