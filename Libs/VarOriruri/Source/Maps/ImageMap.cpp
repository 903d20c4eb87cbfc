// The drawn maps' surface, drawing pass, extent, map page and SVG file.
#include "Maps/ImageMap.h"

#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Web.h"
#include "Drawing/SvgDrawingContext.h"
#include "Foundation/Error.h"
#include "Foundation/Files/PathUtil.h"
#include "Foundation/LogContext.h"
#include "Maps/MapFailure.h"
#include "Maps/TemplateFile.h"

#include <algorithm>
#include <cerrno>

CImageMap::CImageMap(std::unique_ptr<CMapStyle> style) : CSiteMap(std::move(style)) {}

// The context draws into m_svg but is declared before it, so by default it would be destroyed
// after it. The explicit reset makes it go first. A map page still open here is dropped without a
// commit.
CImageMap::~CImageMap()
{
    m_printList.clear();
    m_htmlFile.reset();
    m_context.reset();
    m_svg.Close();
}

// The save for drawn maps that do not go through SaveDrawnMap. Sub-maps are saved between OpenHtml
// and CloseHtml, so that their areas can be added while the page is open.
void CImageMap::Save(const OsString* path, uint32_t flags, int depth)
{
    CSiteMap::Save(path, flags, depth);
    if (flags & MapSave::Graphics)
    {
        SaveSvg(GetHtmlPath(), flags);
        if (GetParent())
            ReleaseSurface();
    }
    if (flags & MapSave::HtmlPage)
    {
        OpenHtml(GetHtmlPath(), flags);
        SaveSubMaps(flags, depth);
        CloseHtml(nullptr);
    }
}

void CImageMap::EraseBackground(CDrawingContext& dc, const RECT& rect)
{
    dc.FillRect(rect, 0xFFFFFF);
}

void CImageMap::ResetExtent()
{
    m_extent = RECT{};
    m_hasExtent = false;
}

bool CImageMap::ExtendExtent(const RECT& rect)
{
    // The first rectangle is taken as it is; merging it with the zeroed extent would pull (0, 0)
    // in. A single cell from 10 to 110 must give a left edge of 10, not 0.
    if (!m_hasExtent)
        m_extent = rect;
    else
    {
        m_extent.left = std::min(m_extent.left, rect.left);
        m_extent.top = std::min(m_extent.top, rect.top);
        m_extent.right = std::max(m_extent.right, rect.right);
        m_extent.bottom = std::max(m_extent.bottom, rect.bottom);
    }
    m_hasExtent = true;
    CPageSetup* setup = GetPageSetup();
    setup->ExtendDrawingSize(m_extent.right - m_extent.left, m_extent.bottom - m_extent.top);
    return true;
}

// Discards the previous drawing, so it belongs before BeginDrawing, which takes both the document
// and the bounds set here.
void CImageMap::CreateSurface(int64_t width, int64_t height)
{
    m_bounds = RECT{0, 0, width, height};
    m_svg.Close();
    m_svg.NewDoc();
}

CDrawingContext* CImageMap::BeginDrawing()
{
    // Ends a pass left open, for example by a drawing that threw, so there is one context at most.
    EndDrawing();
    auto context = std::make_unique<CSvgDrawingContext>(m_svg);
    context->Begin(m_style.get(), m_bounds);
    // Kept only once Begin has succeeded. The map owns the context, and the returned pointer is
    // invalid after EndDrawing.
    m_context = std::move(context);
    return m_context.get();
}

void CImageMap::EndDrawing()
{
    // Makes the call harmless when no pass is open, which BeginDrawing relies on.
    if (!m_context)
        return;
    m_context->End();
    m_context.reset();
}

void CImageMap::DrawShadow(CDrawingContext& dc, const RECT& rect, int64_t size)
{
    dc.FillRectWithShadow(rect, size);
}

void CImageMap::DrawText(CDrawingContext& dc, const char* text, const RECT& rect, int flags)
{
    dc.DrawText(text, rect, flags);
}

void CImageMap::DrawTextWithHalo(CDrawingContext& dc, const char* text, const RECT& rect, int flags)
{
    dc.DrawTextWithHalo(text, rect, flags);
}

// Starts the page in memory with the template's head and the current drawing, so the map must have
// been drawn before. The template's path is kept for CloseHtml to take the tail from the same
// file.
void CImageMap::OpenHtml(const OsString& htmlPath, uint32_t flags)
{
    LoggingFailure("CImageMap::OpenHtml failed\n",
                   [&]
                   {
                       m_htmlFile.reset();
                       m_htmlTemplate = GetTemplatePath();
                       CTemplateFile header;
                       header.Open(m_htmlTemplate);
                       // Checked before the output file is created, so an invalid template fails
                       // without touching the page's path.
                       if (!header.CheckValid())
                           throw new CTemplateError(kErrTemplateInvalidOnSave, __FILE__, __LINE__);
                       auto file = std::make_unique<CReplacingFile>();
                       if (const int error = file->Create(htmlPath))
                           throw new CWriteError(htmlPath, error, __FILE__, __LINE__);
                       if (flags & MapSave::Temporary)
                           RecordTempFile(htmlPath);
                       // Emptying the text does not reset the stream's error state; clear does
                       // that.
                       m_htmlText.str({});
                       m_htmlText.clear();
                       header.OutputHeader(m_htmlText, false);
                       utfstring svg;
                       m_svg.GetXml(svg);
                       m_htmlText << svg;
                       // Set last: if a step above throws, no page counts as open and CloseHtml
                       // does nothing.
                       m_htmlFile = std::move(file);
                   });
}

void CImageMap::CloseHtml(const char* extra)
{
    if (!m_htmlFile)
        return;
    // Taken out of the member first, so the page counts as closed even if writing fails, and the
    // file object is destroyed on leaving.
    std::unique_ptr<CReplacingFile> file = std::move(m_htmlFile);
    LoggingFailure("CImageMap::CloseHtml failed\n",
                   [&]
                   {
                       if (extra)
                           m_htmlText << extra;
                       CTemplateFile footer;
                       footer.Open(m_htmlTemplate);
                       footer.OutputFooter(m_htmlText);
                       const std::string text = m_htmlText.str();
                       m_htmlText.str({});
                       int error = file->Write(text.data(), text.size());
                       // Commits only after a complete write; an error from either step is thrown
                       // below with the page's path.
                       if (error == 0)
                           error = file->Commit();
                       if (error != 0)
                       {
                           const OsString target = GetHtmlPath();
                           throw new CWriteError(target, error, __FILE__, __LINE__);
                       }
                   });
}

void CImageMap::SaveSvg(const OsString& htmlPath, uint32_t flags)
{
    LoggingFailure("CImageMap::SaveSvg failed\n",
                   [&]
                   {
                       wchar_t path[4096] = {};
                       ReplaceExtension(htmlPath.c_str(), L".svg", path, 4096);
                       // Without a document an empty one is saved. The bounds start at (0, 0), so
                       // right and bottom are the width and height.
                       if (!m_svg.HasDocument())
                           CreateSurface(m_bounds.right, m_bounds.bottom);
                       m_svg.SaveDoc(path);
                       if (flags & MapSave::Temporary)
                           RecordTempFile(path);
                   });
}

// Lists the pages level by level, with m_printList serving as both result and queue. If the root
// has A and B, A has C, and all three pass the test, the order is root, A, B, C. Below a page that
// fails the test nothing is searched.
void CImageMap::CollectPrintPages(bool (*headsSubMap)(const CTreePageStruct& node))
{
    m_printList.clear();
    CPage* root = GetRootPage();
    if (!root)
        return;
    m_printList.push_back(root);
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // Every page of the tree is listed at most once: it is the child of one
    // node only.
    for (size_t i = 0; i < m_printList.size(); ++i)
    {
        const CTreePageStruct* node = m_printList[i]->GetTreeNode();
        for (CTreePageStruct* child = node ? node->FirstShownChild() : nullptr; child;
             child = child->NextShownSibling())
            if (child->GetPage() && headsSubMap(*child))
                m_printList.push_back(child->GetPage());
    }
}

int64_t CImageMap::GetPrintSheetCount() const
{
    // An empty list still counts as one sheet, the map's own drawing.
    return std::max<int64_t>(1, static_cast<int64_t>(m_printList.size()));
}

// Sheets are numbered from 1, and a number out of range gives an empty text. The root's sheet
// returns the drawing as it stands, without a new layout.
utfstring CImageMap::PrintSheet(int64_t sheet)
{
    if (sheet < 1 || sheet > GetPrintSheetCount())
        return {};
    utfstring svg;
    CPage* page = m_printList.empty() ? nullptr : m_printList[static_cast<size_t>(sheet - 1)];
    if (!page || page == GetRootPage() || !GetStyle())
    {
        m_svg.GetXml(svg);
        return svg;
    }
    // Root page, parent and mode are set before Create, because Create may lay out and draw at
    // once, as the grid map's does. The clone gives the sub-map a style of its own.
    std::unique_ptr<CSiteMap> subMap = NewMap(GetStyle()->Clone());
    subMap->SetRootPage(page);
    subMap->SetParent(this);
    subMap->SetMode(GetMode());
    subMap->Create();
    // A sub-map that is not a drawn map leaves the text empty.
    if (const auto* drawn = dynamic_cast<const CImageMap*>(subMap.get()))
        drawn->m_svg.GetXml(svg);
    return svg;
}
