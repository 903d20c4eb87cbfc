// The style sheet engine's process-wide state: the default style sheet read at start-up and the cache
// of the style sheets read during a crawl, emptied at every crawl start and at shut-down.
#include "Css/CssEngine.h"

#include "Css/CssStyleSheet.h"
#include "Css/CssStyleSheetReader.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Threads/ThreadCriticalSection.h"

#include <cstdlib>
#include <unordered_map>

namespace
{

using CssStyleSheet = CCssEngine::CssStyleSheet;

// The cache of style sheets by address, with its own lock.
struct CStyleSheetCache
{
    CStyleSheetCache() { sheets.max_load_factor(1.0f); }

    CThreadCriticalSection lock;
    std::unordered_map<utfstring, CssStyleSheet> sheets;
};

CssStyleSheet s_defaultSheet;
CStyleSheetCache s_cache;

// The folder the schemas and the default style sheet ship in, ending in "/". The settings object
// will own this; until then: $QUORV_RESOURCES, else the repository's Resources folder.
OsString GetSchemasFolder()
{
    const char* env = std::getenv("QUORV_RESOURCES");
    OsString folder = Utf8ToOs(env && *env ? env : QUORV_SOURCE_RESOURCES);
    if (folder.empty() || folder.back() != L'/')
        folder += L'/';
    return folder;
}

} // namespace

CssMatchCounters g_cssMatchCounters;

const CssStyleSheet& CCssEngine::GetDefaultStyleSheet()
{
    return s_defaultSheet;
}

OsString CCssEngine::GetDefaultStyleSheetPath()
{
    return GetSchemasFolder() + L"css/ua-html.css";
}

void CCssEngine::Init()
{
    // A missing or unreadable sheet is no error: the default sheet stays empty.
    CssStyleSheet sheet;
    if (CCssStyleSheetReader::ReadFile(OsToNarrow(GetDefaultStyleSheetPath()), sheet))
    {
        sheet.address = OsToUtf8(GetDefaultStyleSheetPath());
        s_defaultSheet.Assign(sheet);
    }
    InitInitialValues();
}

void CCssEngine::Term()
{
    FreeStyleSheetCache();
    s_defaultSheet.Clear();
}

void CCssEngine::FreeStyleSheetCache()
{
    CCriticalSectionLock hold(s_cache.lock);
    if (!s_cache.sheets.empty())
        s_cache.sheets.clear(); // keeps the bucket count, empties every bucket
}

void CCssEngine::ReadStyleSheet(const utfstring& address, std::string_view bytes,
                                std::string_view protocolCharset, std::string_view environmentCharset,
                                CssStyleSheet& sheet)
{
    CCssStyleSheetReader::Read(bytes, sheet, protocolCharset, environmentCharset);
    sheet.address = address;
    CacheStyleSheet(address, sheet);
}

void CCssEngine::CacheStyleSheet(const utfstring& address, const CssStyleSheet& sheet)
{
    CCriticalSectionLock hold(s_cache.lock);
    s_cache.sheets[address].Assign(sheet);
}

bool CCssEngine::FindCachedStyleSheet(const utfstring& address, CssStyleSheet& sheet)
{
    CCriticalSectionLock hold(s_cache.lock);
    const auto it = s_cache.sheets.find(address);
    if (it == s_cache.sheets.end())
        return false;
    sheet.Assign(it->second);
    return true;
}

size_t CCssEngine::GetCachedStyleSheetCount()
{
    CCriticalSectionLock hold(s_cache.lock);
    return s_cache.sheets.size();
}

// The statistics read the cache in place, without the lock, after the crawl's traversal has ended.
const std::unordered_map<utfstring, CssStyleSheet>& GetCssStyleSheetCacheUnlocked()
{
    return s_cache.sheets;
}
