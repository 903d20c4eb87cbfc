// Page titles: storing a title with the site's title index kept current, and
// the short title that maps draw, taken from the title by dropping the site
// name, filler words and the address parts the title repeats.
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Foundation/Text/StringSearch.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/WinPort.h"
#include "Settings/Prefs.h"

#include <cstring>

namespace
{
constexpr std::string_view kTitleSpace = "\t\n\f\r ";
constexpr std::string_view kShortTitleTrim = "\t\n ,-.:";
constexpr const char* kWordDelimiters = " .,-:\t\n";
constexpr const char* kSeparators = "-:;>|";
constexpr const char* kOffSitePrefixes[] = {"http://www.", "http://", "ftp://"};
// Titles are cut at this many bytes.
constexpr size_t kTitleCut = 255;

// Text made up wholly of characters from the set gives an empty string.
utfstring Trim(std::string_view text, std::string_view set)
{
    const size_t first = text.find_first_not_of(set);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(set);
    return utfstring(text.substr(first, last - first + 1));
}

size_t FirstSeparator(const utfstring& title)
{
    return title.find_first_of(kSeparators);
}

bool BeginsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

utfstring HomeShortTitle(const CSite* site)
{
    const CPage* home = site ? site->GetHomePage() : nullptr;
    return home ? home->ShortTitle() : utfstring();
}
} // namespace

void ResizePooledString(PooledString& text, size_t length, char fill)
{
    // The text is copied, changed and stored anew, as a pooled string may be shared with other
    // holders.
    utfstring resized = *text;
    resized.resize(length, fill);
    CLink::SetPooled(text, resized);
}

void RemoveWords(utfstring& text, const char* words)
{
    utfstring list = words ? words : "";
    size_t start = 0;
    while (start < list.size())
    {
        // With no delimiter left the word runs to the end of the list, and the next start lies
        // past it, which ends the loop.
        const size_t end = std::min(list.find_first_of(kWordDelimiters, start), list.size());
        const utfstring word = list.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        const char* found = StrStrI(text.c_str(), word.c_str());
        if (!found)
            continue;
        const size_t at = static_cast<size_t>(found - text.c_str());
        // Only the word's first occurrence, in any case of letters, is considered, and only at
        // either end of the text. The words "Acme Shop" turn "Acme Garden Tools Shop" into "Garden
        // Tools"; a hit in the middle stays. A word equal to the whole text leaves it empty, which
        // MakeShortTitle provides for.
        if (at == 0 && word.size() < text.size() &&
            kTitleSpace.find(text[word.size()]) != std::string_view::npos)
            text.erase(0, word.size());
        else if (at + word.size() == text.size())
            text.erase(at);
    }
    text = Trim(text, kShortTitleTrim);
}

bool CPage::IsBlankTitle(std::string_view text)
{
    return Trim(text, kTitleSpace).empty();
}

void CPage::SetTitle(const char* text)
{
    // An empty or unchanged title is ignored, so a title cannot be cleared through this method.
    const utfstring title = Trim(text ? text : "", kTitleSpace);
    if (title.empty() || title == Title())
        return;
    // The page leaves the index while it still carries the title it was filed under; after m_title
    // changes, that title is gone.
    if (m_site && !Title().empty())
        m_site->UnindexTitle(this);
    CLink::SetPooled(m_title, title);
    if (title.size() > kTitleCut)
    {
        // The cut counts bytes and may split a character: one of three bytes that starts at offset
        // 254 keeps only its first byte. The text is therefore checked and repaired afterwards.
        ResizePooledString(m_title, kTitleCut, ' ');
        if (!IsValidUtf8(Title()))
        {
            utfstring repaired = Title();
            SanitizeUtf8(repaired);
            CLink::SetPooled(m_title, repaired);
        }
    }
    // A page with status 200 keeps the short title it has, even when its title changes.
    if (ShortTitle().empty() || GetStatus() != 200)
        MakeShortTitle();
    if (m_site)
        m_site->IndexTitle(this);
}

void CPage::MakeShortTitle()
{
    utfstring candidate;
    // An off-site page is named by its address, less the prefix and one closing slash. If no
    // prefix matches or nothing remains, the title is used as for other pages.
    if (m_link && m_link->m_dest == CLink::destOffSite)
    {
        const utfstring& url = Url();
        for (const char* prefix : kOffSitePrefixes)
            if (BeginsWith(url, prefix))
            {
                candidate = url.substr(strlen(prefix));
                if (!candidate.empty() && candidate.back() == '/')
                    candidate.pop_back();
                break;
            }
    }
    if (candidate.empty())
    {
        if (Title().size() <= kShortTitleTarget)
            candidate = Title();
        else
        {
            // Each step below runs only while the text is still too long: first the home page's
            // words go, then the junk words, then whatever stands before the file name.
            candidate = ShortenTitle();
            if (m_site && candidate.size() >= kShortTitleTarget)
            {
                RemoveWords(candidate, HomeShortTitle(m_site).c_str());
                candidate = Trim(candidate, kShortTitleTrim);
            }
            if (candidate.size() >= kShortTitleTarget)
            {
                RemoveWords(candidate, g_thePrefs.m_junkWords.c_str());
                candidate = Trim(candidate, kShortTitleTrim);
            }
            // Removing words can use up the whole text; the shortened title then comes back.
            if (candidate.empty())
                candidate = ShortenTitle();
            if (candidate.size() >= kShortTitleTarget && m_link)
            {
                const utfstring name = m_link->GetFileName();
                if (!name.empty())
                    if (const char* found = StrStrI(candidate.c_str(), name.c_str()))
                        candidate = Trim(found, kShortTitleTrim);
            }
            if (candidate.size() > kShortTitleTarget)
            {
                // The cut falls on the first break at or after the target, so no word is split. A
                // break 3 bytes past the target gives a result 3 bytes over it, and without a
                // break the text stays whole.
                const size_t cut = candidate.find_first_of(kShortTitleTrim, kShortTitleTarget);
                if (cut != utfstring::npos)
                    candidate.resize(cut);
            }
        }
    }
    if (!IsValidUtf8(candidate))
        SanitizeUtf8(candidate);
    CLink::SetPooled(m_shortTitle, candidate);
}

utfstring CPage::ShortenTitle() const
{
    const utfstring& title = Title();
    utfstring result;
    // A slash counts as a path only with an ASCII letter behind it: "/about" does, "/ 5" does not.
    const bool pathLike = (title.size() >= 2 && title[0] == '/' &&
                           ((title[1] >= 'A' && title[1] <= 'Z') || (title[1] >= 'a' && title[1] <= 'z'))) ||
                          BeginsWith(title, "http://") || BeginsWith(title, "https://") ||
                          BeginsWith(title, "file://");
    if (pathLike)
    {
        char name[kTitleCut + 1];
        GetFileTitleA(title.c_str(), name, sizeof name);
        result = name;
    }
    else if (m_site)
    {
        if (m_site->GetHomePage() == this)
        {
            const utfstring before = GetTitleBeforeSeparator();
            const utfstring after = GetTitleAfterSeparator();
            // Addresses hold no spaces, so the parts are compared without them. For "Blue Lamp -
            // Welcome" and an address containing "bluelamp", the part before the separator is
            // taken. It is also taken when neither part is found.
            utfstring beforeCompact = before, afterCompact = after;
            std::erase(beforeCompact, ' ');
            std::erase(afterCompact, ' ');
            const utfstring& url = Url();
            if (StrStrI(url.c_str(), beforeCompact.c_str()))
                result = before;
            else if (StrStrI(url.c_str(), afterCompact.c_str()))
                result = after;
            else
                result = before;
        }
        else
        {
            const utfstring home = HomeShortTitle(m_site);
            // The side without the home page's name is wanted. With the name "Acme", "Garden Tools
            // - Acme" has it at 15 and the separator at 13, so the part before is taken; "Acme -
            // Garden Tools" has it at 0, so the part after is taken. An empty or missing name also
            // leads to the part after.
            const size_t homeAt = home.empty() ? 0 : title.find(home);
            const size_t separator = FirstSeparator(title);
            if (homeAt != utfstring::npos && separator != utfstring::npos && homeAt > separator)
                result = GetTitleBeforeSeparator();
            else
                result = GetTitleAfterSeparator();
        }
    }
    return Trim(result, kShortTitleTrim);
}

utfstring CPage::GetTitleBeforeSeparator() const
{
    const utfstring& title = Title();
    const size_t separator = FirstSeparator(title);
    // A very short first part says too little: in "FAQ: Shipping costs" the separator stands at 3,
    // so the title is returned whole.
    if (separator == utfstring::npos || separator < 5)
        return title;
    return Trim(std::string_view(title).substr(0, separator), kTitleSpace);
}

utfstring CPage::GetTitleAfterSeparator() const
{
    const utfstring& title = Title();
    const size_t separator = FirstSeparator(title);
    // The difference counts the separator itself, so at least four characters must follow it.
    // "Products - A" has 12 - 9 = 3 and stays whole.
    if (separator == utfstring::npos || title.size() - separator < 5)
        return title;
    return Trim(std::string_view(title).substr(separator + 1), kTitleSpace);
}
