#pragma once
// The site-map document: the crawl model of the process (the one CWeb), a
// map style and a page setup, saved and opened as one file with its map
// folder. CSiteMap is the base of every map class; each map class draws or
// writes the map of one style. The process has one current map.
//
//     std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(n, nullptr));
//     map->Create();
//     map->SaveTemp(0, true);
//     CSiteMap::SetCurrentMap(std::move(map));
#include "Foundation/Archive/PersistentObj.h"
#include "Maps/MapStyle.h"
#include "Maps/PageSetup.h"
#include "Platform/StringTypes.h"
#include "Platform/WinPort.h"

#include <array>
#include <cstdint>
#include <memory>

class CDrawingContext;
class CPage;

// Save flags.
namespace MapSave
{
inline constexpr uint32_t HtmlPage = 0x1;
inline constexpr uint32_t Graphics = 0x2;
inline constexpr uint32_t Archive = 0x8;
inline constexpr uint32_t MapFolder = 0x10;
inline constexpr uint32_t CopyThumbnails = 0x20;
inline constexpr uint32_t Temporary = 0x100;
inline constexpr uint32_t XmlFirstPages = 0x200;
inline constexpr uint32_t ExportCopy = 0x400;
inline constexpr uint32_t XmlAllPages = 0x8000;
// A document saved by the user; a temporary save; a preview.
inline constexpr uint32_t Document = 0x7F;
inline constexpr uint32_t TemporaryFull = 0x17F;
inline constexpr uint32_t TemporaryNoArchive = 0x177;
inline constexpr uint32_t Preview = 0x301;
} // namespace MapSave

// Option of SaveTemp: the save follows an edit of the page tree.
inline constexpr uint32_t kSaveTempAfterEdit = 0x800000;

class CSiteMap : public CPersistentObj
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("MapM");
    static constexpr uint16_t kSchema = 3;
    static constexpr int kSubMapDepthLimit = 13;
    // Map modes.
    static constexpr int kModeNormal = 0;
    static constexpr int kModeNoSubMaps = 1;

    // A map for the style (none for the archive's empty objects), rooted at
    // the home page of the crawl's start site when there is one.
    explicit CSiteMap(std::unique_ptr<CMapStyle> style);
    ~CSiteMap() override;
    CSiteMap(const CSiteMap&) = delete;
    CSiteMap& operator=(const CSiteMap&) = delete;

    // The stored record: the crawl model (read into the global web), two
    // flag bytes, the style and the page setup.
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    bool IsValid() const override;
    long CountObjects() const override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return true; }

    // Builds the map from its root page.
    virtual void Create() = 0;
    // Saves the map (MapSave flags) under the path, or under its own
    // document path when none is given. Map classes call this first, then
    // write their HTML page (HtmlPage) and graphics (Graphics).
    virtual void Save(const OsString* path, uint32_t flags, int depth);
    // Saves a preview page in the temporary folder and returns its path;
    // the map's HTML path stays as it was.
    virtual OsString SavePreview();
    virtual void EraseBackground(CDrawingContext& dc, const RECT& rect);
    // Opens the link of a page's node.
    virtual void BeginPageLink(CDrawingContext& dc, const CPage* page);
    virtual void Redraw() {}
    // The progress share of a save.
    virtual int64_t GetSaveWeight() const { return 1; }
    virtual bool CanSaveHtml() const { return true; }
    virtual bool IsImageMap() const { return false; }
    virtual bool NeedsThumbnailCopy() const { return false; }
    // 1 for a drawn map, whose temporary save sizes the page setup to it.
    virtual int GetOutputKind() const { return 0; }
    // The drawing bounds (a drawn map's surface); empty for other maps.
    virtual RECT GetDrawingBounds() const { return RECT{}; }
    // Writes the XML site map of the crawl to the path (MapSave and
    // XmlMapFlag flags; XmlMap.h). Throws CWriteError with the path.
    virtual void WriteXml(const OsString& path, uint32_t flags);
    // Printing: a printout is a run of sheets, each one drawing (SVG text)
    // that the printing layer renders onto one page. PreparePrinting chooses
    // the sheets between BeginPrinting and EndPrinting; the maps that are
    // not drawn (the list maps) have none.
    virtual void BeginPrinting() {}
    virtual void PreparePrinting() {}
    virtual void EndPrinting() {}
    virtual int64_t GetPrintSheetCount() const { return 0; }
    // The drawing of sheet n (1-based); empty when there is no such sheet.
    virtual utfstring PrintSheet(int64_t) { return {}; }

    // The map object for the style by its number; the map takes the style.
    // No style throws the engine's static out-of-memory error.
    static std::unique_ptr<CSiteMap> NewMap(std::unique_ptr<CMapStyle> style);
    // The current map of the process (none at first).
    static CSiteMap* GetCurrentMap();
    // Makes the map current, deleting the previous one when it differs.
    static void SetCurrentMap(std::unique_ptr<CSiteMap> map);

    CMapStyle* GetStyle() const { return m_style.get(); }
    void SetStyle(std::unique_ptr<CMapStyle> style) { m_style = std::move(style); }
    // The map's page setup: its own, made on first use by a top map; a
    // sub-map's is its top map's.
    CPageSetup* GetPageSetup();
    CSiteMap* GetTopMap();
    // The next sub-map number of the top map (the first is 1).
    int64_t NextSubMapNumber();
    // A top map laid out again numbers its sub-maps from 1 again.
    void RestartSubMapNumbers()
    {
        if (!m_parent)
            m_subMapCounter = 0;
    }
    CPage* GetRootPage() const { return m_rootPage; }
    void SetRootPage(CPage* page) { m_rootPage = page; }
    CSiteMap* GetParent() const { return m_parent; }
    void SetParent(CSiteMap* parent) { m_parent = parent; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    const std::array<uint8_t, 2>& GetStoredFlags() const { return m_storedFlags; }
    void SetStoredFlag(size_t index, uint8_t value) { m_storedFlags.at(index) = value; }

    // Page texts, UTF-8.
    utfstring GetPageUrl(const CPage* page) const;
    utfstring GetPageLabel(const CPage* page) const;
    utfstring GetPageTitle(const CPage* page) const;
    void EndPageLink(CDrawingContext& dc);

    // Sub-maps and their links. Number -1 names the top map's own page.
    utfstring GetSubMapPath(int64_t number, bool absolute) const;
    void AddSubMapLink(CDrawingContext& dc, int64_t number, bool enabled);
    void DrawSubMapIcon(CDrawingContext& dc, bool zoomOut, int64_t number, const RECT& node);
    // A page's notes in a box under the node (alignment 1 centred, 2 right).
    void DrawPageNotes(CDrawingContext& dc, const CPage* page, const CMapStyle& style, const RECT& node,
                       int alignment);
    // The HTML template the map's pages are poured into: the style's when
    // it lies in the map templates folder or the user's data folder or is
    // the template of the user's own style; else, for a template named by a
    // document from elsewhere, the default template.
    OsString GetTemplatePath() const;
    // The new-page icon image of the list maps, beside the HTML page.
    utfstring GetNewIconPath(bool absolute) const;

    // Paths (MapSaving.cpp).
    void SetPaths(const OsString& path, bool makeFolder);
    const OsString& GetDocumentPath() const { return m_documentPath; }
    const OsString& GetHtmlPath() const { return m_htmlPath; }
    OsString GetThumbnailFolder() const { return m_thumbnailFolder; }
    void SetThumbnailFolder(const OsString& folder) { m_thumbnailFolder = folder; }
    // A page's thumbnail reference: absolute in the working folder while the
    // thumbnail is still there; with flag Temporary absolute in the map's
    // thumbnail folder; else relative, "thumbnails/" and the file name.
    utfstring GetThumbnailPath(const CPage* page, uint32_t flags) const;
    void CopyThumbnails(const OsString& path, uint32_t flags);
    // Saves the map as the next temporary document and shows it.
    void SaveTemp(uint32_t options, bool onThread);
    // Writes sub-map number for the page; false when none was written.
    bool SaveSubMap(int64_t number, CPage* page, uint32_t flags, int depth);
    // True when the map's HTML page forms a link (shown by the browser).
    bool ShowInBrowser(unsigned flags);

    // Opens the document at the path; the map read becomes the current map
    // and is returned. Throws CReadError with the path for a damaged file.
    static CSiteMap* Open(const OsString& path);
    // Records a file a temporary save wrote outside the process's temporary
    // folder, for removal at exit.
    static void RecordTempFile(const OsString& path);

protected:
    std::unique_ptr<CMapStyle> m_style;

private:
    std::array<uint8_t, 2> m_storedFlags{};
    OsString m_documentPath;
    OsString m_htmlPath;
    OsString m_thumbnailFolder;
    utfstring m_thumbnailFolderName = "thumbnails";
    CPage* m_rootPage = nullptr;
    CSiteMap* m_parent = nullptr;
    int64_t m_subMapCounter = 0;
    std::unique_ptr<CPageSetup> m_ownPageSetup;
    CPageSetup* m_pageSetup = nullptr;
    int m_mode = kModeNormal;
};

// The map folder of a path: with the name, the path's folder and its file
// name without extension ("#" and "%" made "_"); without, the path's folder
// without its trailing "/".
OsString GetMapFolder(const OsString& path, bool withName);
// Opens and saves documents as jobs of the open and save queues.
CSiteMap* OpenMapOnThread(const OsString& path);
void SaveMapOnThread(CSiteMap* map, const OsString& path);
