// Derived settings: user agents, the list helpers, custom colours, the
// active folders and the template lists.
#include "Foundation/Files/FileFind.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

#include <algorithm>
#include <cstring>

namespace
{

// Puts the text last in the list, once.
void AddLast(CPrefsUtfStrList& list, const char* text)
{
    const utfstring value = text ? text : "";
    std::erase(list.m_value, value);
    list.Add(value.c_str());
}

} // namespace

void SanitizeUserAgent(OsString& agent)
{
    for (auto& c : agent)
        if (c == 9 || c == 10 || c == 11 || c == 13 || c == L'"' || c == L'\'' ||
            static_cast<uint32_t>(c) >= 128)
            c = L' ';
}

void CPrefs::GetUserAgent(OsString& agent, int64_t choice) const
{
    const OsString product = Utf8ToOs(AppGetName()) + L"/" + Utf8ToOs(AppGetVersion());
    if (choice == -1)
        choice = m_userAgent.m_value;
    if (choice == 0)
        agent = m_webViewUserAgent;
    else if (choice == 3)
        agent = m_webViewUserAgent + L" " + product;
    else if (choice == 1)
        agent = product;
    else
        agent = m_userAgentString.m_value;
}

void CPrefs::SetWebViewUserAgent(int flag, const wchar_t* agent)
{
    if (flag != 0)
        return;
    m_webViewUserAgent = agent ? agent : L"";
    SanitizeUserAgent(m_webViewUserAgent);
}

void CPrefs::AddRecentScan(const char* address, int64_t mode)
{
    const CPrefsVectorEntry entry{address ? address : "", mode};
    auto& scans = m_recentScans.m_value;
    std::erase(scans, entry);
    while (scans.size() > 3)
        scans.pop_back();
    scans.insert(scans.begin(), entry);
}

void CPrefs::AddBlockedUrl(const char* text)
{
    AddLast(m_blockedURLs, text);
}

void CPrefs::AddSeoKeyword(const char* text)
{
    AddLast(m_seoKeywords, text);
}

void CPrefs::AddErrorKeyword(const char* text)
{
    AddLast(m_errKeywords, text);
}

void CPrefs::AddRequiredKeyword(const char* text)
{
    AddLast(m_requiredKeywords, text);
}

void CPrefs::AddSubsiteUrl(const char* text)
{
    AddLast(m_additionalDomains, text);
}

void CPrefs::AddIgnoredRule(const char* id)
{
    AddLast(m_ignoredRules, AnsiToUtf8(id ? id : "").c_str());
}

int64_t CPrefs::IndexOfUtf8(const CPrefsUtfStrList& list, const char* text)
{
    const std::string_view wanted = text ? text : "";
    for (size_t i = 0; i < list.m_value.size(); ++i)
        if (list.m_value[i] == wanted)
            return static_cast<int64_t>(i);
    return -1;
}

void CPrefs::SetMapStyle(const CMapStyle& style)
{
    m_mapStyle = CloneMapStyle(style);
    m_style.m_value = GetMapStyleNumber(style);
}

const CPrefsColorSet* CPrefs::GetCustomColor(int palette) const
{
    if (palette < 7 || palette > 10)
        return nullptr;
    return &m_customColors.m_value[static_cast<size_t>(palette - 7)];
}

namespace
{

const wchar_t* PickFolder(int kind, int32_t location, const OsString& builtIn, const OsString& user)
{
    switch (kind)
    {
    case 0:
        return (location == 2 ? user : builtIn).c_str();
    case 1:
        return builtIn.c_str();
    case 2:
        return user.c_str();
    default:
        return nullptr;
    }
}

} // namespace

const wchar_t* CPrefs::GetSchemasFolder(int kind) const
{
    return PickFolder(kind, m_schemasLocation, m_schemasDir, m_userSchemasDir);
}

const wchar_t* CPrefs::GetRulesFolder(int kind) const
{
    return PickFolder(kind, m_rulesLocation, m_rulesDir, m_userRulesDir);
}

const wchar_t* CPrefs::GetRuleSetFile(int kind) const
{
    return PickFolder(kind, m_rulesLocation, m_ruleSetFile, m_userRuleSetFile);
}

void CPrefs::ScanXslTemplates(CPrefsOsStrList& list, const OsString& folder, const wchar_t* pattern)
{
    if (!IsGlobal())
        return;
    list.m_value.clear();
    CFileFind finder;
    if (!finder.FindFile((folder + (pattern ? pattern : L"")).c_str()))
        return;
    bool more;
    do
    {
        more = finder.FindNextFile();
        const OsString& path = finder.GetFilePath();
        const size_t slash = path.rfind(L'/');
        list.Add((slash == OsString::npos ? path : path.substr(slash + 1)).c_str());
    } while (more);
    // A style's number is its file's position here: byte order keeps the
    // numbers the same whatever the locale's collation.
    std::ranges::sort(list.m_value);
}

int64_t CPrefs::FindXslTemplate(const wchar_t* name, int64_t defaultPosition) const
{
    const auto& templates = m_xslTemplates.m_value;
    for (size_t i = 0; i < templates.size(); ++i)
        if (name && templates[i] == name)
            return static_cast<int64_t>(i);
    return defaultPosition < static_cast<int64_t>(templates.size()) ? defaultPosition : 0;
}
