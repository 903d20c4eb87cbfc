// The stand-in image record over cairo's PNG reader.
#include "Crawl/DrawBitmapStandIn.h"

#include "Foundation/TextConversion.h"
#include "Settings/PrefsStore.h"

#include <cairo.h>
#include <filesystem>
#include <system_error>
#include <utility>

// A copy shares the pixels: it takes one more cairo reference, and each object later gives back
// its own in Release.
CDrawBitmap::CDrawBitmap(const CDrawBitmap& other)
    : m_image(other.m_image ? cairo_surface_reference(other.m_image) : nullptr),
      m_resourcePath(other.m_resourcePath), m_svgPath(other.m_svgPath)
{
}

CDrawBitmap& CDrawBitmap::operator=(const CDrawBitmap& other)
{
    if (this != &other)
    {
        // The copy holds its reference before the move assignment releases the old image, so the
        // surface survives even when both objects already share it.
        CDrawBitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CDrawBitmap::CDrawBitmap(CDrawBitmap&& other) noexcept
    : m_image(std::exchange(other.m_image, nullptr)), m_resourcePath(std::move(other.m_resourcePath)),
      m_svgPath(std::move(other.m_svgPath))
{
}

CDrawBitmap& CDrawBitmap::operator=(CDrawBitmap&& other) noexcept
{
    // Without this test, Release would clear the very members that are about to be taken over.
    if (this != &other)
    {
        Release();
        m_image = std::exchange(other.m_image, nullptr);
        m_resourcePath = std::move(other.m_resourcePath);
        m_svgPath = std::move(other.m_svgPath);
    }
    return *this;
}

void CDrawBitmap::LoadResourceBitmap(const OsString& resourcePath, bool inGraphicsFolder)
{
    Release();
    m_resourcePath = inGraphicsFolder ? GetResourcesFolder() + resourcePath : resourcePath;
    const std::string path = OsToUtf8(m_resourcePath.c_str());
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed load through an error surface, not a null pointer. The path is kept
    // while m_image stays null.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
        m_image = image;
    else
        cairo_surface_destroy(image);

    const size_t dot = m_resourcePath.rfind(L'.');
    const size_t slash = m_resourcePath.rfind(L'/');
    // The dot must belong to the file name: "/a/icon.png" leads to "/a/icon.svg", while the dot in
    // "/a.b/icon" lies before the last slash and is ignored.
    if (dot != OsString::npos && (slash == OsString::npos || dot > slash))
    {
        const OsString svg = m_resourcePath.substr(0, dot) + L".svg";
        // With an error code passed in, a failed lookup yields false and does not throw.
        std::error_code error;
        if (std::filesystem::is_regular_file(OsToUtf8(svg.c_str()), error))
            m_svgPath = svg;
    }
}

void CDrawBitmap::Release()
{
    if (m_image)
        cairo_surface_destroy(m_image);
    m_image = nullptr;
    m_resourcePath.clear();
    m_svgPath.clear();
}
