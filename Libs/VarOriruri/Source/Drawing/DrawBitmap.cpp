/*
 * Shares one image between copies and loads it from disk together with the path of its vector
 * twin. Each object holds its own reference to the image: copying retains, moving hands the
 * reference over, and Release gives it back. Loading starts with Release, so nothing of an earlier
 * load survives.
 */
#include "Drawing/DrawBitmap.h"

#include "Drawing/BitmapFile.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"

#include <filesystem>
#include <system_error>
#include <utility>

CDrawBitmap::CDrawBitmap(const CDrawBitmap& other)
    : m_image(RetainImage(other.m_image)), m_resourcePath(other.m_resourcePath), m_svgPath(other.m_svgPath)
{
}

CDrawBitmap& CDrawBitmap::operator=(const CDrawBitmap& other)
{
    if (this != &other)
    {
        // Retaining into a temporary first, then moving, keeps this object's old image and paths
        // until the copy is complete.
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
    if (this != &other)
    {
        Release();
        m_image = std::exchange(other.m_image, nullptr);
        m_resourcePath = std::move(other.m_resourcePath);
        m_svgPath = std::move(other.m_svgPath);
    }
    return *this;
}

void CDrawBitmap::Release()
{
    ReleaseImage(std::exchange(m_image, nullptr));
    m_resourcePath.clear();
    m_svgPath.clear();
}

void CDrawBitmap::LoadResourceBitmap(const OsString& resourcePath, bool inGraphicsFolder)
{
    Release();
    m_resourcePath = inGraphicsFolder ? g_thePrefs.m_resDir + resourcePath : resourcePath;
    try
    {
        CBitmapFile file;
        file.Load(m_resourcePath);
        m_image = file.DetachImage();

        // The twin replaces the extension of the file name, never a dot of
        // a folder name.
        const size_t dot = m_resourcePath.rfind(L'.');
        const size_t slash = m_resourcePath.rfind(L'/');
        // A dot before the last slash belongs to a folder: "maps.v2/icon" has its dot at 4 and its
        // slash at 7, so no twin is sought, while "a/b.png" gives "a/b.svg".
        if (dot != OsString::npos && (slash == OsString::npos || dot > slash))
        {
            const OsString svg = m_resourcePath.substr(0, dot) + L".svg";
            std::error_code error;
            // With the error_code overload a failed lookup returns false instead of throwing a
            // filesystem_error, which the CError handler below would not catch.
            if (std::filesystem::is_regular_file(OsToUtf8(svg), error))
                m_svgPath = svg;
        }
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CDrawBitmap::LoadResourceBitmap: failed to load %ls err=%ld\n",
                     m_resourcePath.c_str(), error->GetCode());
        CError::Release(error);
    }
}
