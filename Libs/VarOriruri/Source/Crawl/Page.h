#pragma once
// One resource of a crawl: a page, frame, image, style sheet, robots.txt
// file or user-made page. A page holds its links in and out, its own and
// base links, its response headers and status, its texts, flags, download
// state and cache file, its thumbnail handle and its content hashes.
//
// Fields that a download thread and the scan thread both touch are read and
// written under the web lock (g_theWeb.GetLock()); the operations say which
// ones take it. The lock is recursive.
#include "Crawl/Change.h"
#include "Crawl/Issue.h"
#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/OwningVector.h"
#include "Foundation/Text/StringPool.h"
#include "Foundation/TimeTicks.h"
#include "FrontEnds/ScriptPageSink.h"
#include "Platform/StringTypes.h"
#include "WebAccess/Http/ContentHash.h"
#include "WebAccess/Http/PageHeaders.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class CBenchmark;
class CLink;
class CPageStruct;
class CSite;
class CSiteMap;
class CTreePageStruct;
class CValidator;
class CXmlDoc;
class CXmlNode;

// Page flag bits.
namespace PageFlag
{
inline constexpr uint16_t Visited = 0x0001;
inline constexpr uint16_t FollowLinks = 0x0002;
inline constexpr uint16_t Visible = 0x0004;
inline constexpr uint16_t RecheckRequested = 0x0008;
inline constexpr uint16_t TreeLinks = 0x0010;
inline constexpr uint16_t XmlDeclaration = 0x0020;
inline constexpr uint16_t Reexamine = 0x0040;
inline constexpr uint16_t ThumbnailTaken = 0x0080;
inline constexpr uint16_t RedirectAlias = 0x0100;
inline constexpr uint16_t Hidden = 0x0200;
inline constexpr uint16_t Expanded = 0x0400;
inline constexpr uint16_t ViewSourceDirty = 0x0800;
inline constexpr uint16_t ThumbnailInWorkFolder = 0x1000;
// FollowLinks, Visible, TreeLinks, Expanded and ThumbnailInWorkFolder.
inline constexpr uint16_t Initial = 0x1416;
} // namespace PageFlag

namespace DownloadState
{
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Running = 1;
inline constexpr uint8_t Done = 2;
} // namespace DownloadState

// Host text ids of the page's status texts.
inline constexpr uint32_t kTextUserCreatedPage = 50035;
inline constexpr uint32_t kTextStatusUnvisited = 50036;
inline constexpr uint32_t kTextStatusTimedOut = 50037;
inline constexpr uint32_t kTextStatusHtmlError = 50038;
inline constexpr uint32_t kTextStatusNotFound = 50040;
inline constexpr uint32_t kTextStatusUnknownFileType = 50041;
inline constexpr uint32_t kTextReferrerNote = 50060;

// Thumbnail handle that means "only as a file".
inline constexpr int64_t kThumbnailInFile = -1;
// In-memory thumbnails kept at most.
inline constexpr int32_t kMaxThumbnailsInMemory = 300;

// Orders pooled strings by the bytes of their texts.
struct PooledStringLess
{
    bool operator()(PooledString a, PooledString b) const { return *a < *b; }
};

class CPage : public CPersistentObj, public CScriptPageSink
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("Page");
    static constexpr uint16_t kSchema = 16;
    static constexpr size_t kMaxTitleBytes = 255;
    static constexpr size_t kShortTitleTarget = 25;

    // An empty page for reading: no site, no links.
    CPage();
    // A page of the site for the incoming link (copied, not kept).
    CPage(CSite* site, const CLink& link);
    ~CPage() override;

    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // Flags and states (under the web lock).
    void SetFlags(unsigned bits, bool on);
    bool TestFlag(unsigned bits) const;
    uint16_t GetFlags() const;
    void SetDownloadState(uint8_t state);
    uint8_t GetDownloadState() const;
    // Takes over a downloaded response, keeping a charset of higher priority.
    void SetHeaders(const CPageHeaders& headers);
    // Sets the status and chooses its status text (not locked).
    void SetStatus(int32_t status);
    int32_t GetStatus() const { return m_headers.GetStatus(); }
    const utfstring& GetStatusText() const { return m_headers.m_statusText; }

    // Links.
    void AddLinkIn(CLink* link);
    void SetBaseLink(std::unique_ptr<CLink> link);
    int32_t GetMinLinkInDepth() const;
    // Links out with the type and, unless 255, the destination.
    int CountLinksOut(int type, int dest = 255) const;
    // The address of the page the own link was found on; null when none.
    const char* GetReferrerUrl() const;
    bool IsOnCurrentSite() const;
    const std::vector<CLink*>& GetLinksIn() const { return m_linksIn; }
    const COwningVector<CLink>& GetLinksOut() const { return m_linksOut; }

    // Links out, redirects and canonical links (PageLinksOut.cpp). AddLinkOut
    // takes the link and either files it (on this page, or on the page a
    // resource's links belong to) or drops it. A depth limit of 0 means 12.
    struct AddedLink
    {
        // The link as filed; none when it was dropped.
        CLink* link = nullptr;
        // The page it leads to; none when it leads to no page.
        CPage* target = nullptr;
    };
    AddedLink AddLinkOut(std::unique_ptr<CLink> link, int64_t depthLimit = 0);
    void RemoveStaleLinks();
    void RemoveLinkOut(CLink* link);
    CPage* SetRedirectURL(const char* address, bool fromCanonical);
    void MoveLinksIn(CPage* target);
    void FixupLinks();
    // Download and collection (PageDownload.cpp). Download fetches the page
    // into its cache file once; with wait-till-complete a caller that finds
    // another thread downloading it waits for that download. Collect runs on
    // the scan thread: download, links, page checking, thumbnail and the
    // removal of the cache file; it catches the engine's errors itself.
    void Download(bool waitTillComplete);
    // Whether a download requests the page while a crawl runs (under the web
    // lock): its link exists and is neither blocked nor excluded. A srcdoc
    // frame's page holds the frame's markup, which the page check of the
    // page around it stores; its address is that page's own and is never
    // fetched.
    bool HasFetchedLink() const;
    void Collect(CValidator* validator);
    void Check(CValidator* validator);
    uint32_t GetDownloadOptions() const;
    bool GetCheckScriptedChanges(CValidator* validator) const;
    // The MIME type the page is taken for: the expected one when it names
    // a single type, else the one of the response (under the web lock).
    utfstring GetEffectiveMimeType() const;
    // The same of an expected type and the response's.
    static utfstring EffectiveMimeType(const utfstring& expected, const utfstring& served);
    // Deletes the page's cache file when it lies in the temporary folder and
    // forgets it, so that the page is downloaded again when asked.
    void DeleteCacheFile();
    // Reads the stored HTML page (Crawl/HtmlPageRecord.cpp). Throws the
    // bare text "couldn't open file" when the file cannot be opened.
    void ParseFile(const OsString& localPath, CValidator* validator, uint64_t fixedPosition);

    // Texts.
    void SetTitle(const char* text);
    // Whether SetTitle leaves the title as it was for the text (nothing but
    // white space).
    static bool IsBlankTitle(std::string_view text);
    void MakeShortTitle();
    utfstring ShortenTitle() const;
    utfstring GetTitleBeforeSeparator() const;
    utfstring GetTitleAfterSeparator() const;
    const utfstring& Title() const { return *m_title; }
    const utfstring& ShortTitle() const { return *m_shortTitle; }
    void SetShortTitle(std::string_view text);
    void SetMeta(const char* name, const char* value);
    // The meta value of the name, or null.
    const utfstring* GetMeta(std::string_view name) const;
    // Loads the data XML into the document and returns its root, or an empty
    // node when the page has none.
    CXmlNode GetDataXml(CXmlDoc& document) const;
    utfstring GetUrlWithoutFragment() const;
    // The address relative to the folder of the site's root link.
    utfstring GetShortUrl() const;
    const utfstring& Url() const;

    // Content.
    void HashLocalFile();
    bool HasContentHash() const;
    bool HasSameContent(const CPage& other) const;

    // The page-tree node (under the web lock): a new node replaces and
    // deletes the old one; none changes nothing.
    void SetPageStruct(std::unique_ptr<CTreePageStruct> node);
    // The node as a tree node; none when there is none.
    CTreePageStruct* GetTreeNode() const;

    // The page's issue tally, made when missing and asked to; not stored.
    CBenchmark* GetBenchmark(bool create);

    // Thumbnails (Crawl/PageThumbnail.cpp; those that ask a site map in
    // Maps/PageThumbnails.cpp). The file name of the page's picture: the
    // icon of its MIME type, with status icons the image of a failed status,
    // else its number with ".png" when a thumbnail was taken (".gif" when
    // not). Made from registered names and numbers only, never from the
    // page's own texts.
    utfstring GetThumbnailFileName(bool useStatusIcons) const;
    OsString GetWorkThumbnailPath(const OsString& folder) const;
    // Whether the map names a thumbnail file of the page that exists and is
    // not empty; false without a map.
    bool HasThumbnailFile(const CSiteMap* map) const;
    // The same for the current site map; false while there is none.
    bool HasCurrentMapThumbnailFile() const;
    // An opened map's folder holds the page's thumbnail: it is loaded when
    // drawn.
    void FindThumbnailFile(const CSiteMap& map);
    // Writes the page's map picture as PNG into the folder.
    void SaveThumbnail(const OsString& folder);

    // Estimates.
    long CountObjects() const override;
    int64_t GetMemorySize() const;
    // Brings the site's running total up to date with this page's estimate;
    // called wherever the links, headers, issues or node of a page change.
    void RecountMemory();
    // The estimate the site's running total holds for this page.
    int64_t m_countedMemory = 0;

    // The thumbnail images held in memory by all pages.
    static std::atomic<int32_t> s_thumbnailCount;

    // CScriptPageSink.
    utfstring GetLogAddress() const override;
    utfstring GetCharset() const override;
    void AddScriptLink(const utfstring& address, int linkType) override;

    // Persistence.
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return true; }

    // The links that lead here: each is its source page's, or the web's
    // when it has none (a start link).
    std::vector<CLink*> m_linksIn;
    COwningVector<CLink> m_linksOut;
    CSite* m_site = nullptr;
    std::unique_ptr<CLink> m_link;
    std::unique_ptr<CLink> m_baseLink;
    PooledString m_title;
    PooledString m_shortTitle;
    PooledString m_docType;
    PooledString m_expectedMimeType;
    int64_t m_thumbnail = 0;
    int32_t m_resourceImage = 0;
    int32_t m_depth = 0;
    int32_t m_id = 0;
    CPageHeaders m_headers;
    std::map<PooledString, PooledString, PooledStringLess> m_meta;
    utfstring m_dataXml;
    utfstring m_notes;
    std::vector<uint8_t> m_contentHash;
    std::vector<uint8_t> m_textHash;
    std::vector<CIssue> m_issues;
    std::unique_ptr<CBenchmark> m_benchmark;
    std::vector<CChange> m_changes;
    std::unique_ptr<CPageStruct> m_pageStruct;
    // The page's element as a page checked it inline (serialised XML), kept
    // for the next page that embeds it while fresh.
    TimeTicks m_linkRecordTime = 0;
    utfstring m_linkRecord;
    // The annotations only rules read that the element carries (a page
    // check's, see Checking/CopyAnnotations.h).
    uint8_t m_linkRecordAnnotations = 0;
    // What the link-parsing rule said of the place where the page was first
    // found ("<contexts>" with one "<context name='...'>" each).
    utfstring m_linkContext;
    OsString m_localFile;

private:
    // Collection's step for a site's home page: the site takes its server's
    // case rule for addresses.
    void AdoptServerCaseRule();

    uint16_t m_flags = PageFlag::Initial;
    uint8_t m_downloadState = DownloadState::None;
};

// Sets the thumbnail count to the number of pages of the web holding an
// image in memory.
void RecountThumbnails();

// The engine's string hash over text: from HashInit (5381), hash * 33 + each
// byte as a signed 8-bit value, optionally passing over TAB, LF, FF, CR and
// space.
uint64_t HashBytes(uint64_t hash, const void* bytes, size_t count, bool skipWhiteSpace);
// Stores the hash as 8 bytes, least significant first (under the web lock).
void SetHashBlob(uint64_t hash, std::vector<uint8_t>& blob);

// Title helpers.
void RemoveWords(utfstring& text, const char* words);
// Cuts or pads a pooled string to a byte length.
void ResizePooledString(PooledString& text, size_t length, char fill);
