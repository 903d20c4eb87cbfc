// The web's images: seven status images that stand for pages in drawn maps
// according to their status, the icons of office and PDF documents, and the
// PNG copies of both that every crawl writes beside its maps.
#include "Crawl/Web.h"
#include "Drawing/BitmapFile.h"
#include "Foundation/Error.h"
#include "Foundation/Files/FolderUtilities.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/StringSearch.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"

#include <array>
#include <utility>

namespace
{
// The status images in the order the web holds them.
enum StatusImage : int
{
    // These values index both kStatusImageFiles and the web's m_statusImages, so a new or moved
    // entry must be matched in the file list and in CWeb::kStatusImageCount.
    kUnvisited,
    kNotFound,
    kTimeout,
    kParseError,
    kUnauthorized,
    kHttpError,
    kMemError,
};

// One file per StatusImage value, in the same order. A list shorter than the array would still
// compile and leave null names at its end.
constexpr std::array<const wchar_t*, CWeb::kStatusImageCount> kStatusImageFiles = {
    L"Map/errUnvisited.png",    L"Map/errNotFound.png",  L"Map/errTimeout.png",  L"Map/errParseError.png",
    L"Map/errUnauthorized.png", L"Map/errHttpError.png", L"Map/errMemError.png",
};

// Each type gets its own map entry, even where several share a file. The order here has no effect
// on matching, because the web keeps the icons in a map sorted by type.
constexpr std::pair<const char*, const wchar_t*> kMimeIconFiles[] = {
    {"application/pdf", L"Map/iconPDF.png"},
    {"application/msword", L"Map/iconDOC.png"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", L"Map/iconDOC.png"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template", L"Map/iconDOC.png"},
    {"application/vnd.ms-excel", L"Map/iconXLS.png"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", L"Map/iconXLS.png"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.template", L"Map/iconXLS.png"},
    {"application/vnd.ms-powerpoint", L"Map/iconPPT.png"},
    {"application/vnd.openxmlformats-officedocument.presentationml.template", L"Map/iconPPT.png"},
    {"application/vnd.openxmlformats-officedocument.presentationml.slideshow", L"Map/iconPPT.png"},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation", L"Map/iconPPT.png"},
};

// The image classes of the status table run from 0 to 10.
constexpr int kImageClassCount = 11;

// Folds the image classes onto the seven images. Classes 2, 4 and 10, and numbers outside the
// table, fall to the HTTP error image, so the result is a valid index whatever number comes in.
StatusImage ImageForClass(int imageClass)
{
    switch (imageClass)
    {
    case 9:
        return kUnvisited;
    case 6:
        return kNotFound;
    case 7:
        return kTimeout;
    case 3:
        return kParseError;
    case 8:
        return kUnauthorized;
    case 0:
    case 1:
    case 5:
        return kMemError;
    default:
        return kHttpError;
    }
}

// Writes one image; a missing image or a file that cannot be written is
// logged, and the crawl goes on without that copy.
void SaveImage(const CDrawBitmap& image, const OsString& path)
{
    if (image.IsEmpty())
    {
        g_theLog.Log(kLogError, "SaveImageFiles: no image for %ls\n", path.c_str());
        return;
    }
    try
    {
        SavePngFile(image.m_image, path.c_str());
    }
    catch (CError* error)
    {
        // The error ends here, so WriteImageFiles goes on to the next image. The handler caught a
        // pointer and has to release it.
        g_theLog.Log(kLogError, "SaveImageFiles: could not write %ls.png\n", path.c_str());
        CError::Release(error);
    }
}
} // namespace

// Can be called again at no great cost: it fills only what is missing. A web other than the global
// one returns before it takes the lock.
void CWeb::LoadStatusImages()
{
    if (this != &g_theWeb)
        return;
    CCriticalSectionLock hold(m_lock);
    for (size_t i = 0; i < m_statusImages.size(); ++i)
    {
        // A bitmap that has pixels but no resource path is loaded again as well, not just an empty
        // one.
        CDrawBitmap& image = m_statusImages[i];
        if (image.IsEmpty() || image.m_resourcePath.empty())
            image.LoadResourceBitmap(kStatusImageFiles[i], true);
    }
    // The icons are loaded as one set, so a map that already holds some entry is left as it is.
    if (m_mimeIcons.empty())
        for (const auto& [type, file] : kMimeIconFiles)
            m_mimeIcons[type].LoadResourceBitmap(file, true);
}

// Returns a copy made under the lock, so the caller can use it after the lock is gone. The cast is
// needed because the method is const and the lock is not mutable.
CDrawBitmap CWeb::GetStatusImage(int imageClass) const
{
    CCriticalSectionLock hold(const_cast<CThreadCriticalSection&>(m_lock));
    return m_statusImages[ImageForClass(imageClass)];
}

CDrawBitmap CWeb::GetStatusImageForStatus(int32_t status) const
{
    return GetStatusImage(GetStatusEntry(status).icon);
}

// The lock is held across both steps, and GetMimeIconType takes it again, which the recursive lock
// allows. The type found is therefore still a key of the map when at() looks it up.
CDrawBitmap CWeb::GetMimeIcon(const char* mimeType) const
{
    CCriticalSectionLock hold(const_cast<CThreadCriticalSection&>(m_lock));
    const utfstring type = GetMimeIconType(mimeType);
    return type.empty() ? CDrawBitmap() : m_mimeIcons.at(type);
}

// The registered type only has to occur somewhere in the text: "application/pdf; charset=binary"
// gives "application/pdf". The map is walked in sorted order and the first match wins; null
// matches nothing.
utfstring CWeb::GetMimeIconType(const char* mimeType) const
{
    CCriticalSectionLock hold(const_cast<CThreadCriticalSection&>(m_lock));
    if (mimeType)
        for (const auto& [type, icon] : m_mimeIcons)
            if (StrStrI(mimeType, type.c_str()))
                return type;
    return {};
}

std::vector<std::pair<OsString, CDrawBitmap>> CollectImageFiles(const OsString& folder)
{
    std::vector<std::pair<OsString, CDrawBitmap>> files;
    // Without a working folder the copies would land in the current one.
    if (folder.empty())
        return files;
    // Eleven files come from seven images, so some are equal: classes 0, 1 and 5 all give the
    // memory error image.
    for (int n = 0; n < kImageClassCount; ++n)
        files.emplace_back(folder + Utf8ToOs(FormatIconName(n)), g_theWeb.GetStatusImage(n));
    std::map<utfstring, CDrawBitmap> icons;
    {
        // The map is copied under the lock, so the loop below can build its names without holding
        // it.
        CCriticalSectionLock hold(g_theWeb.GetLock());
        icons = g_theWeb.GetMimeIcons();
    }
    for (const auto& [type, icon] : icons)
    {
        // A slash would be read as a subfolder, so "application/pdf" becomes the name
        // "application_pdf".
        OsString name = Utf8ToOs(type);
        ReplaceAll(name, L"/", L"_");
        files.emplace_back(folder + name, icon);
    }
    return files;
}

void WriteImageFiles(const std::vector<std::pair<OsString, CDrawBitmap>>& files)
{
    for (const auto& [path, image] : files)
        SaveImage(image, path);
}

void SaveImageFiles(const OsString& folder)
{
    WriteImageFiles(CollectImageFiles(folder));
}

void DeleteTempThumbnails()
{
    if (!g_thePrefs.m_tmpResourceDir.empty())
        DeleteFolderContents(g_thePrefs.m_tmpResourceDir.c_str());
}
