/*
 * Turns SVG sheets into paper pages with librsvg and cairo. ReadSheet parses a drawing and
 * measures it; PageFor uses that size to turn the page and Render to scale and centre the drawing,
 * so a sheet bound for a PDF is parsed twice. WritePdf gathers the PDF in memory and turns to the
 * target path only after cairo has finished the document without an error.
 */
#include "Drawing/SheetPrinter.h"

#include "Foundation/Error.h"
#include "Foundation/Files/ReplacingFile.h"
#include "Foundation/LogContext.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

namespace
{
// Points per CSS pixel.
constexpr double kPointsPerPixel = 72.0 / 96.0;

struct HandleDeleter
{
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter
{
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// The drawing read, with its own size in pixels; none when it cannot be
// read or has no size.
Handle ReadSheet(const utfstring& svg, double& width, double& height)
{
    GError* error = nullptr;
    Handle handle(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
    if (!handle)
    {
        g_theLog.Log(kLogError, "CSheetPrinter: unreadable sheet: %s\n", error ? error->message : "");
        g_clear_error(&error);
        return {};
    }
    // A drawing without a usable pixel size is refused without a log line. Render divides by both
    // sizes, so they have to be positive.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || width <= 0 || height <= 0)
        return {};
    return handle;
}

// Cairo hands over the PDF piece by piece through this callback; closure is the std::string that
// collects it and has to outlive the surface.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

CSheetPrinter::PageSize CSheetPrinter::PageFor(const utfstring& svg) const
{
    double width = 0;
    double height = 0;
    PageSize page = m_page;
    // ReadSheet has to run first, as it fills both sizes. A square drawing counts as not wider
    // than tall, so a landscape page is turned upright for it.
    if (ReadSheet(svg, width, height) && (width > height) != (page.width > page.height))
        std::swap(page.width, page.height);
    return page;
}

bool CSheetPrinter::Render(cairo_t* context, const utfstring& svg, const PageSize& page) const
{
    double width = 0;
    double height = 0;
    const Handle handle = ReadSheet(svg, width, height);
    if (!handle || !context)
        return false;
    // The printable area, the drawing's own size in points, and the scale
    // that fits it there (never above 1).
    const double areaWidth = std::max(1.0, page.width - 2 * page.margin);
    const double areaHeight = std::max(1.0, page.height - 2 * page.margin);
    const double naturalWidth = width * kPointsPerPixel;
    const double naturalHeight = height * kPointsPerPixel;
    // A drawing of 1600 by 800 pixels is 1200 by 600 points. On an 842 by 595 page with margin 36
    // the area is 770 by 523, so the scale is about 0.64 and the viewport is 770 by 385, placed at
    // 36, 105.
    const double scale = std::min({1.0, areaWidth / naturalWidth, areaHeight / naturalHeight});
    RsvgRectangle viewport;
    viewport.width = naturalWidth * scale;
    viewport.height = naturalHeight * scale;
    viewport.x = page.margin + (areaWidth - viewport.width) / 2;
    viewport.y = page.margin + (areaHeight - viewport.height) / 2;
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(handle.get(), context, &viewport, &error);
    if (!drawn)
    {
        g_theLog.Log(kLogError, "CSheetPrinter: sheet not drawn: %s\n", error ? error->message : "");
        g_clear_error(&error);
    }
    return drawn;
}

size_t CSheetPrinter::WritePdf(const std::vector<utfstring>& sheets, const OsString& path) const
{
    if (sheets.empty())
        return 0;
    std::string bytes;
    {
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_pdf_surface_create_for_stream(&AppendBytes, &bytes, m_page.width, m_page.height));
        std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
        for (const utfstring& sheet : sheets)
        {
            const PageSize page = PageFor(sheet);
            // Cairo takes a new page size only before anything is drawn on that page.
            cairo_pdf_surface_set_size(surface.get(), page.width, page.height);
            cairo_save(context.get());
            // The result is not used: a sheet that cannot be drawn still takes up a page, which
            // keeps the page count equal to the number of sheets.
            Render(context.get(), sheet, page);
            cairo_restore(context.get());
            cairo_show_page(context.get());
        }
        context.reset();
        // Finishing sends the rest of the PDF through AppendBytes, so bytes is complete, and the
        // status worth checking, only after this call.
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            throw new CWriteError(path, EIO, __FILE__, __LINE__);
    }
    CReplacingFile file;
    int code = file.Create(path);
    if (code == 0)
        code = file.Write(bytes.data(), bytes.size());
    if (code == 0)
        code = file.Commit();
    if (code != 0)
        throw new CWriteError(path, code, __FILE__, __LINE__);
    return sheets.size();
}
