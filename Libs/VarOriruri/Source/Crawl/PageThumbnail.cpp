// The file names of a page's thumbnail: the picture a map shows for the
// page, named by the icon of its MIME type, the image of its status or its
// number.
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/TextConversion.h"

#include <algorithm>

utfstring CPage::GetThumbnailFileName(bool useStatusIcons) const
{
    // 1. A type with an icon: the registered type, its "/" as "_" (the file
    //    the crawl writes for the icon).
    utfstring iconType = g_theWeb.GetMimeIconType(GetEffectiveMimeType().c_str());
    if (!iconType.empty())
    {
        std::replace(iconType.begin(), iconType.end(), '/', '_');
        return iconType + ".png";
    }
    // 2. A failed page shown by its status: that status's image.
    const int32_t status = GetStatus();
    if (useStatusIcons && !IsSuccessStatus(status))
        return GetStatusIconName(status) + ".png";
    // 3. The page's own thumbnail by its number.
    return FormatString("%ld", static_cast<long>(m_id)) +
           (TestFlag(PageFlag::ThumbnailTaken) ? ".png" : ".gif");
}

OsString CPage::GetWorkThumbnailPath(const OsString& folder) const
{
    return folder + Utf8ToOs(GetThumbnailFileName(false));
}
