/*
 * Loads the two images separately, each with its own error handling, so a logo that fails does not
 * keep the icon from loading.
 */
#include "Maps/NetRes.h"

#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/NetMapStyle.h"

namespace
{
void LoadImage(CDrawBitmap& image, const utfstring& path)
{
    try
    {
        image.LoadResourceBitmap(Utf8ToOs(path), false);
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CNetRes::CNetRes caught load error\n");
        CError::Release(error);
        // Drops whatever the failed load left in the bitmap.
        image.Release();
    }
}
} // namespace

CNetRes::CNetRes(const CNetMapStyle& style)
{
    LoadImage(m_logo, style.LogoPath.m_value);
    LoadImage(m_icon, style.IconPath.m_value);
}
