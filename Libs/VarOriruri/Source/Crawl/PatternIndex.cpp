/*
 * Sorts block and allow patterns once by how they end, so that a link need not be tested against
 * each of them. The constructor files the patterns as entries in one list per last byte and one
 * list for the rest. IsBlocked walks the list of the address's last byte and then the rest, while
 * Weigh raises the longest allow and block lengths, which decide at the end.
 */
#include "Crawl/PatternIndex.h"

#include "Crawl/Link.h"
#include "Crawl/UrlFilters.h"

#include <algorithm>

CPatternIndex::CPatternIndex(const COwningVector<CLink>& patterns) : m_sourceCount(patterns.size())
{
    for (const CLink* pattern : patterns)
    {
        // A pattern without an address matches nothing.
        if (!pattern || pattern->Url().empty())
            continue;
        CEntry entry;
        entry.allow = pattern->m_type == CLink::typeAllow;
        entry.length = GetPatternLength(*pattern);
        // Of these two entries Weigh lets one through for a given link, so the pattern's length is
        // not counted twice.
        if (pattern->RawUrl().find('#') != utfstring::npos)
        {
            // Matched by its raw address against a link with a fragment,
            // by its address against any other: it goes with the others.
            entry.text = pattern->RawUrl();
            entry.raw = true;
            m_others.push_back(entry);
            entry.text = pattern->Url();
            entry.raw = false;
            entry.addressOnlyWithoutFragment = true;
            m_others.push_back(entry);
            continue;
        }
        entry.text = pattern->Url();
        const std::string_view text = entry.text;
        const bool endsWithStar = text.back() == '*';
        if (text.size() >= 2 && text.front() == '*' && !endsWithStar &&
            std::count(text.begin(), text.end(), '*') == 1)
            m_byLastByte[static_cast<unsigned char>(text.back())].push_back(entry);
        else
            m_others.push_back(entry);
    }
}

void CPatternIndex::Weigh(const CEntry& entry, std::string_view address, std::string_view raw,
                          bool hasFragment, size_t& allow, size_t& block) const
{
    if (entry.raw && !hasFragment)
        return;
    if (entry.addressOnlyWithoutFragment && hasFragment)
        return;
    if (!MatchPatternText(entry.raw ? raw : address, entry.text))
        return;
    size_t& length = entry.allow ? allow : block;
    length = std::max(length, entry.length);
}

bool CPatternIndex::IsBlocked(const CLink& link) const
{
    const std::string_view address = link.Url();
    const std::string_view raw = link.RawUrl();
    const bool hasFragment = raw.find('#') != std::string_view::npos;
    size_t allow = 0;
    size_t block = 0;
    if (!address.empty())
        for (const CEntry& entry : m_byLastByte[static_cast<unsigned char>(address.back())])
            Weigh(entry, address, raw, hasFragment, allow, block);
    for (const CEntry& entry : m_others)
        Weigh(entry, address, raw, hasFragment, allow, block);
    // A tie allows: block 5 against allow 5 is not blocked, nor is 0 against 0, when nothing
    // matched.
    return block > allow;
}
