// Saving and opening site-map documents: the document archive, the map
// folder with its HTML page and thumbnails, temporary documents, previews
// and sub-maps.
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/Archive/ArchiveFile.h"
#include "Foundation/Archive/ArchiveHeader.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Error.h"
#include "Foundation/Files/FolderUtilities.h"
#include "Foundation/Files/PathUtil.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/MapJobs.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Platform/WinPort.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/BrowserControl.h"
#include "WebAccess/Url/UrlParser.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cwctype>
#include <sys/stat.h>

namespace
{
// Documents written by these builds kept their thumbnails in "res".
constexpr uint32_t kFirstResFolderBuild = 310;
// Both ends count: a document of build 310 or 338 has its folder renamed, one of build 339 does
// not.
constexpr uint32_t kLastResFolderBuild = 338;

// Numbers the temporary documents. It is raised before use, so the first one is Map1, and being
// atomic it gives no number twice in a run.
std::atomic<long> s_tempCounter{0};

OsString WithExtension(const OsString& path, const OsString& extension)
{
    wchar_t buffer[4096] = {};
    ReplaceExtension(path.c_str(), extension.c_str(), buffer, 4096);
    return buffer;
}

// The sizes are compared first because std::equal is given no end for b and would read past a
// shorter one.
bool SameFolderNoCase(const OsString& a, const OsString& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// The page callbacks take a void pointer because ForEachPage passes its second argument through
// untyped; each casts it back to the type its caller gave.
void ClearWorkFolderFlag(CPage* page, void*)
{
    page->SetFlags(PageFlag::ThumbnailInWorkFolder, false);
}

// The share of the objects written or read, in the current progress range.
void ReportArchiveProgress(int64_t done, int64_t total)
{
    // 30 of 120 objects report 25. A total of zero would divide by zero, and a count beyond the
    // total is held at 100.
    if (total > 0)
        AppProgress(std::clamp<int64_t>(done, 0, total) * 100 / total);
}

void FindPageThumbnail(CPage* page, void* map)
{
    // Cleared before the search, since after opening a document the pictures belong in its own
    // folder and not in the work folder.
    page->SetFlags(PageFlag::ThumbnailInWorkFolder, false);
    page->FindThumbnailFile(*static_cast<const CSiteMap*>(map));
}

void SavePageThumbnail(CPage* page, void* folder)
{
    // The argument is the target folder. The flag is cleared only once the save has returned, so a
    // save that throws does not get that far.
    page->SaveThumbnail(*static_cast<const OsString*>(folder));
    page->SetFlags(PageFlag::ThumbnailInWorkFolder, false);
}

[[noreturn]] void ThrowWriteError(const OsString& path)
{
    // An errno of zero would read as success, so EIO takes its place.
    throw new CWriteError(path, errno != 0 ? errno : EIO, __FILE__, __LINE__);
}

// A source that is unnamed or not there is no error: a map without thumbnails simply has nothing
// to copy. Only a copy that fails throws, naming the target.
void CopyInto(const OsString& source, const OsString& target)
{
    if (!source.empty() && FileExists(source.c_str()) && CopyFolder(source.c_str(), target.c_str()) != 0)
        ThrowWriteError(target);
}

void MoveInto(const OsString& source, const OsString& target)
{
    if (!source.empty() && FileExists(source.c_str()) && MoveFolder(source.c_str(), target.c_str()) != 0)
        ThrowWriteError(target);
}

// The temporary documents' folder, made when missing.
OsString TempMapFolder()
{
    if (g_thePrefs.m_tmpDir.empty())
        throw new CWriteError(L"Quorvane", ENOENT, __FILE__, __LINE__);
    // Joined without a separator, so m_tmpDir must end in "/".
    const OsString folder = g_thePrefs.m_tmpDir + L"Quorvane";
    // A folder left by an earlier call gives EEXIST and is used again.
    if (mkdir(OsToUtf8(folder).c_str(), 0775) != 0 && errno != EEXIST)
        ThrowWriteError(folder);
    return folder;
}

// Documents of builds 310 to 338 kept their thumbnails in "res" beside
// "map.htm". The folder is renamed only when no "thumbnails" folder is
// there: opening a document never deletes a folder.
void MoveOldThumbnailFolder(const OsString& path)
{
    const OsString mapFolder = GetMapFolder(path, true);
    const OsString oldFolder = mapFolder + L"/res";
    const OsString newFolder = mapFolder + L"/thumbnails";
    if (FileExists(oldFolder.c_str()) && !FileExists(newFolder.c_str()))
        MoveFile(oldFolder.c_str(), newFolder.c_str(), 0);
}
} // namespace

// For a document titled "a#b" in "/maps/" this gives "/maps/a_b" with the name and "/maps" without
// it. The folder name becomes part of page addresses, where "#" starts a fragment and "%" an
// escape, so both turn into "_". Callers that look for a map's folder must come through here to
// get the same name.
OsString GetMapFolder(const OsString& path, bool withName)
{
    wchar_t directory[4096] = {};
    GetDirectory(path.c_str(), directory, 4096);
    OsString folder = path.find(L'/') == OsString::npos ? OsString() : OsString(directory);
    if (!withName)
    {
        // The directory ends in "/", which the form with a name needs as its separator and this
        // form drops.
        if (!folder.empty())
            folder.pop_back();
        return folder;
    }
    wchar_t title[4096] = {};
    GetFileTitle(path.c_str(), title, 4096);
    OsString name = title;
    std::replace(name.begin(), name.end(), L'#', L'_');
    std::replace(name.begin(), name.end(), L'%', L'_');
    return folder + name;
}

// Sets where the document and its page lie. With a folder, a document "a" has its page at
// "a/map.htm"; without one, the page lies beside the document under the same name with the HTML
// extension.
void CSiteMap::SetPaths(const OsString& path, bool makeFolder)
{
    m_documentPath = WithExtension(path, g_thePrefs.m_documentExtension);
    if (makeFolder)
    {
        const OsString folder = GetMapFolder(path, true);
        CreateDirectory(folder.c_str());
        m_htmlPath = folder + L"/map.htm";
    }
    else
        m_htmlPath = WithExtension(path, g_thePrefs.m_htmlExtension.m_value);
}

// The thumbnails move into the map folder before the archive is written, so
// that the document records them where they are; the archive goes to a
// temporary file beside the document and replaces it only when complete.
void CSiteMap::Save(const OsString* pathArgument, uint32_t flags, int)
{
    // A copy, since SetPaths assigns m_documentPath and the steps below still need the path as it
    // was asked for.
    const OsString path = pathArgument ? *pathArgument : m_documentPath;
    SetPaths(path, (flags & MapSave::MapFolder) != 0);
    // True only with CopyThumbnails set and Temporary clear: a temporary save leaves the pictures
    // where they are, and GetThumbnailPath points to them there.
    if ((flags & (MapSave::CopyThumbnails | MapSave::Temporary)) == MapSave::CopyThumbnails)
        CopyThumbnails(path, flags);
    // Sub-maps stop here, as SaveSubMap takes the Archive flag away; for them only the paths have
    // been set.
    if (!(flags & MapSave::Archive))
        return;
    try
    {
        // The archive fills the first 30 percent of the progress bar and leaves the rest to later
        // steps.
        AppSetProgressRange(0, 30);
        SaveArchive(path, kSiteDocumentCodes, this, &ReportArchiveProgress, L"SIT");
        AppProgress(100);
    }
    catch (long code)
    {
        g_theLog.Log(kLogError, "CSiteMap::Save failed errCode=%ld\n", code);
        // A temporary document serves to show the map, so a failed archive is logged and the save
        // goes on. Any other save must tell the caller that the document was not written.
        if (!(flags & MapSave::Temporary))
            throw new CWriteError(path, code, __FILE__, __LINE__);
    }
    catch (CError* error)
    {
        // Rethrows the same object, which the next handler then releases. It is released here only
        // when the error ends here.
        if (!(flags & MapSave::Temporary))
            throw;
        g_theLog.Log(kLogError, "CSiteMap::Save failed errCode=%ld\n", error ? error->GetCode() : 0L);
        CError::Release(error);
    }
}

// Brings the thumbnails to the folder of the document being saved. An export only copies, a
// sub-map shares the folder of its top map, and a normal save copies the old folder, moves the
// work folder in and makes the target the map's own folder.
void CSiteMap::CopyThumbnails(const OsString& path, uint32_t flags)
{
    const OsString target = GetMapFolder(path, (flags & MapSave::MapFolder) != 0) + L"/thumbnails/";
    const OsString& working = g_thePrefs.m_tmpResourceDir;
    // Neither m_thumbnailFolder nor the page flags change here, so the open map goes on using its
    // own pictures after an export.
    if (flags & MapSave::ExportCopy)
    {
        CopyInto(m_thumbnailFolder, target);
        CopyInto(working, target);
        return;
    }
    if (m_parent)
    {
        m_thumbnailFolder = GetTopMap()->m_thumbnailFolder;
        return;
    }
    // Saving under a new name copies, so that the earlier document keeps its pictures. Saving in
    // place skips the copy, which would be of a folder onto itself.
    if (!m_thumbnailFolder.empty() && !SameFolderNoCase(m_thumbnailFolder, target))
        CopyInto(m_thumbnailFolder, target);
    // Flags and folder change only after the move has succeeded. If it throws, pages flagged for
    // the work folder still look for their pictures there.
    MoveInto(working, target);
    g_theWeb.ForEachPage(&ClearWorkFolderFlag, nullptr);
    m_thumbnailFolder = target;
}

// A thumbnail's file name is made from registered names and the page's
// number only, so no text of the page can lead a reference out of its
// folder.
utfstring CSiteMap::GetThumbnailPath(const CPage* page, uint32_t flags) const
{
    if (!page)
        return {};
    const utfstring name = page->GetThumbnailFileName(m_style && m_style->showErrors.m_value != 0);
    // The work folder is asked first, because a picture made since the last save is not yet in the
    // map's folder. This and the temporary form give full paths and need folders ending in "/";
    // the last form is relative, so a saved map can be moved together with its folder.
    if (page->TestFlag(PageFlag::ThumbnailInWorkFolder))
        return OsToUtf8(g_thePrefs.m_tmpResourceDir) + name;
    if (flags & MapSave::Temporary)
        return OsToUtf8(m_thumbnailFolder) + name;
    return m_thumbnailFolderName + "/" + name;
}

// Writes the map as a numbered temporary document and shows its page. The paths are set here,
// ahead of the save, and the drawing size is settled first so that the save can use it.
void CSiteMap::SaveTemp(uint32_t options, bool onThread)
{
    const OsString folder = TempMapFolder();
    const long number = ++s_tempCounter;
    m_documentPath =
        FormatStringW(L"%ls/Map%ld%ls", folder.c_str(), number, g_thePrefs.m_documentExtension.c_str());
    m_htmlPath = WithExtension(m_documentPath, g_thePrefs.m_htmlExtension.m_value);

    CPageSetup* setup = GetPageSetup();
    // Reset before it is extended, so that a larger size from an earlier drawing does not linger.
    setup->ResetDrawingSize();
    if (GetOutputKind() == 1)
    {
        const RECT bounds = GetDrawingBounds();
        setup->ExtendDrawingSize(bounds.right - bounds.left, bounds.bottom - bounds.top);
    }
    uint32_t flags = MapSave::TemporaryFull;
    // After an edit, a count above 100 leaves the archive out to keep the redraw quick; exactly
    // 100 still writes it.
    if ((options & kSaveTempAfterEdit) && g_theWeb.CountPagesAtDepth(-1) > 100)
        flags = MapSave::TemporaryNoArchive;
    try
    {
        const OsString path = m_documentPath;
        if (onThread)
        {
            CMapSaveThread job(this, path, flags, 0);
            job.RunThread();
        }
        else
            Save(&path, flags, 0);
    }
    catch (CTemplateError* error)
    {
        // The template error is reported here, where the template file is known. Another error
        // then replaces it, so that the callers still stop and no page is shown.
        const OsString templateFile = m_style ? m_style->GetTemplateFile() : OsString();
        CError::Report(error, kMessageBoxError, templateFile.c_str());
        CError::Release(error);
        throw new CSilentError(__FILE__, __LINE__);
    }
    ShowInBrowser(512);
}

OsString CSiteMap::SavePreview()
{
    // Save overwrites m_htmlPath with the preview's page. The old value is put back after a normal
    // save and after a template error, and the preview's path is returned instead.
    const OsString noted = m_htmlPath;
    const OsString folder = TempMapFolder();
    const OsString path = folder + L"/TmpPreview" + g_thePrefs.m_htmlExtension.m_value;
    OsString result;
    try
    {
        Save(&path, MapSave::Preview, 0);
        result = m_htmlPath;
    }
    catch (CTemplateError* error)
    {
        m_htmlPath = noted;
        const OsString templateFile = m_style ? m_style->GetTemplateFile() : OsString();
        CError::Report(error, kMessageBoxError, templateFile.c_str());
        CError::Release(error);
        throw new CSilentError(__FILE__, __LINE__);
    }
    m_htmlPath = noted;
    return result;
}

bool CSiteMap::SaveSubMap(int64_t number, CPage* page, uint32_t flags, int depth)
{
    // Returning false means no sub-map was written. The depth limit ends the recursion, as each
    // level saves its own sub-maps with depth + 1.
    if (m_mode == kModeNoSubMaps || depth >= kSubMapDepthLimit || !m_style)
        return false;
    const OsString path = Utf8ToOs(GetSubMapPath(number, true));
    wchar_t base[4096] = {};
    GetBaseName(path.c_str(), base, 4096);
    AppStatusNow(kTextSavingResults, base);

    std::unique_ptr<CSiteMap> subMap = NewMap(m_style->Clone());
    // Root page, parent and mode must be set before Create and Save run.
    subMap->SetRootPage(page);
    subMap->SetParent(this);
    // In a temporary save the sub-map may have none of its own, so its SaveSubMap calls return
    // false and the nesting stops after one level.
    subMap->SetMode((flags & MapSave::Temporary) ? kModeNoSubMaps : m_mode);
    subMap->Create();
    // The top map alone writes the document, the map folder and the thumbnails. Without MapFolder,
    // SetPaths puts the sub-map's page at the given path itself and not in a folder of its own.
    subMap->Save(&path, flags & ~(MapSave::Archive | MapSave::MapFolder | MapSave::CopyThumbnails),
                 depth + 1);
    return true;
}

bool CSiteMap::ShowInBrowser(unsigned flags)
{
    // A relative path cannot be made into a file address. True means only that the address was
    // good: it is returned even when there is no browser control.
    if (m_htmlPath.empty() || m_htmlPath[0] != L'/')
        return false;
    const CUrlParser url = CUrlParser::FromFilePath(m_htmlPath);
    if (!url.IsValid())
        return false;
    if (CBrowserControl* browser = AppGetBrowserControl())
        browser->ViewUrl(url.m_href, static_cast<int>(flags));
    return true;
}

// Reads the document, makes its map the current one, then settles paths and thumbnails before
// Create. The pointer returned is not owned by the caller; it holds only while this map stays the
// current one.
CSiteMap* CSiteMap::Open(const OsString& path)
{
    std::unique_ptr<CSiteMap> map;
    try
    {
        CObjIStream in;
        in.SetExpectedCodes(kSiteDocumentCodes);
        AppSetProgressRange(0, 40);
        in.Open(path, &ReportArchiveProgress);
        const uint32_t build = in.GetHeader().m_build;
        // The rename must come before the check for the "thumbnails" folder below, or old
        // documents would count as saved without pictures.
        if (build >= kFirstResFolderBuild && build <= kLastResFolderBuild)
            MoveOldThumbnailFolder(path);
        map = in.ReadOwnedObjectOf<CSiteMap>();
        in.Close();
        if (!map)
            ThrowArchiveError(kErrNewerOrCorrupt);
    }
    catch (long code)
    {
        g_theLog.Log(kLogError, "CSiteMap::Open failed err=%ld\n", code);
        throw new CReadError(path, code, __FILE__, __LINE__);
    }
    AppProgress(100);
    // Taken before the move, which leaves map empty. The current map is replaced only here, after
    // the whole document has been read.
    CSiteMap* opened = map.get();
    SetCurrentMap(std::move(map));
    // Reading filled 0 to 40 percent; thumbnails and Create take it to 70.
    AppSetProgressRange(40, 70);
    opened->SetPaths(path, true);
    opened->m_thumbnailFolder = GetMapFolder(path, true) + L"/thumbnails/";
    if (FileExists(opened->m_thumbnailFolder.c_str()))
        g_theWeb.ForEachPage(&FindPageThumbnail, opened);
    else
    {
        // A document saved without its thumbnails: each page's picture is
        // written into a new folder.
        CreateDirectory(opened->m_thumbnailFolder.c_str());
        g_theWeb.ForEachPage(&SavePageThumbnail, &opened->m_thumbnailFolder);
    }
    opened->Create();
    AppProgress(100);
    return opened;
}

// The job dies on return but the map does not, as the current-map holder owns it. An error during
// the load is rethrown by RunThread, so GetMap is reached only after a successful one.
CSiteMap* OpenMapOnThread(const OsString& path)
{
    CMapLoadThread job(path);
    job.RunThread();
    return job.GetMap();
}

void SaveMapOnThread(CSiteMap* map, const OsString& path)
{
    CMapSaveThread job(map, path, MapSave::Document, 0);
    job.RunThread();
}
